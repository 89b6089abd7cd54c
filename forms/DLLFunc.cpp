#include "forms/DLLFunc.h"

#include "forms/DLLMTCtrller.h"

extern "C" kovi::TDLLBaseController* GetController() {
    if (kovi::DLLControllerClass == nullptr)
        throw platform::Exception(
            "QMC DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    std::unique_ptr<platform::TObject> made(kovi::DLLControllerClass->Create(nullptr));
    auto& controller = made->As<kovi::TDLLBaseController>();
    made.release();
    return &controller;
}
