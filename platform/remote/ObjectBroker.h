// Object brokers pick a server for a connection from a list of candidates. The module's forms
// carry one, but detach it from their connections before connecting, so no broker ever chooses a
// server here: the classes exist so such components can be created, named and referenced.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"

namespace platform {

class TCustomObjectBroker : public TComponent {
    KOVI_CLASS(TCustomObjectBroker, TComponent)

public:
    explicit TCustomObjectBroker(TComponent* owner) : TComponent(owner) {}
};

class TSimpleObjectBroker : public TCustomObjectBroker {
    KOVI_CLASS(TSimpleObjectBroker, TCustomObjectBroker)

public:
    explicit TSimpleObjectBroker(TComponent* owner) : TCustomObjectBroker(owner) {}
};

} // namespace platform
