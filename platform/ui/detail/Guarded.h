// Internal: the one way Qt calls into our controls. A signal connection, an event filter or a
// widget's overridden handler runs the control's code through RunGuarded, so that nothing it
// raises reaches Qt: the exception ends the user action and goes to the application's exception
// handling (OnException, or the error shown), as every other user action's does.
#pragma once

#include "platform/ui/Controls.h"

#include <QObject>
#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace platform::ui_detail {

// What the exception is reported for: a component, or a callable naming it when it happens
// (a menu item that may be gone by then).
template <class Target> TObject* ReportedFor(const Target& target) {
    if constexpr (std::is_invocable_v<const Target&>)
        return target();
    else
        return target;
}

// Runs Handler; what it raises is reported for Target. Returns Handler's result, or Fallback
// when it raised.
template <class Target, class Handler, class Result = std::invoke_result_t<Handler&>>
requires(!std::is_void_v<Result>) Result
    RunGuarded(const Target& target, Result fallback, Handler&& handler)
noexcept {
    try {
        return handler();
    } catch (...) {
        HandleUserActionException(ReportedFor(target));
        return fallback;
    }
}

template <class Target, class Handler>
requires std::is_void_v<std::invoke_result_t<Handler&>>
void RunGuarded(const Target& target, Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        HandleUserActionException(ReportedFor(target));
    }
}

// Calls Handler with as many of the first arguments as it takes, as Qt does with a slot.
template <std::size_t N, class Handler, class Tuple>
void CallWithFirst(const Handler& handler, const Tuple& args) {
    if constexpr (N == 0) {
        handler();
    } else {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            if constexpr (std::is_invocable_v<const Handler&, std::tuple_element_t<I, Tuple>...>)
                handler(std::get<I>(args)...);
            else
                CallWithFirst<N - 1>(handler, args);
        }
        (std::make_index_sequence<N>{});
    }
}

// Connects a signal of Sender to Handler, guarded, for as long as Sender lives. Handler takes
// the signal's first arguments, or none.
template <class Sender, class Signal, class Target, class Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Target target,
                                       Handler handler) {
    return QObject::connect(
        sender, signal, sender,
        [target = std::move(target), handler = std::move(handler)](const auto&... args) {
            RunGuarded(target, [&] {
                CallWithFirst<sizeof...(args)>(handler, std::forward_as_tuple(args...));
            });
        });
}

} // namespace platform::ui_detail
