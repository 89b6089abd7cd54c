/*
 * Builds a session's three data sources, wraps each in a named provider and registers those
 * providers with one local application server.
 */
#include "appserver/SessionProviders.h"

namespace kovi::appserver {

SessionProviders::SessionProviders(KoviServerSession& session)
    : document_(session), colors_(session), schemes_(session), main_("pvdMain", document_),
      color_("pvdColor", colors_), conSave_("pvdConSave", schemes_) {
    appServer_.AddProvider(main_);
    appServer_.AddProvider(color_);
    appServer_.AddProvider(conSave_);
}

} // namespace kovi::appserver
