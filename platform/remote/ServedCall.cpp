/*
 * Keeps a stack of served calls per thread, linked through outer_, and asks the innermost one
 * whether its answer is still wanted.
 */
#include "platform/remote/ServedCall.h"

namespace platform {

namespace {

thread_local ServedCall* current = nullptr;

} // namespace

ServedCall::ServedCall(std::function<bool()> abandoned)
    : abandoned_(std::move(abandoned)), outer_(current) {
    current = this;
}

ServedCall::~ServedCall() {
    current = outer_;
}

bool ServedCall::Abandoned() {
    return current != nullptr && current->abandoned_ && current->abandoned_();
}

} // namespace platform
