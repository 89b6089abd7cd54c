// Variants as they arrive on the socket. A payload either reads or raises EFrameError; what
// reads writes again to bytes that read back to the same bytes.
#include "FuzzSupport.h"
#include "platform/remote/VariantWire.h"

#include <cstdint>

using namespace platform;
using kovi::fuzz::Check;

namespace {

// Stands in for the connection's object table: every handle names one object of its own.
class FakeObjects : public IObjectMarshaller {
public:
    class Object : public IDispatch {
    public:
        explicit Object(std::uint32_t handle) : Handle(handle) {}
        Variant Invoke(const String&, InvokeKind, std::vector<Variant>&) override { return {}; }
        const std::uint32_t Handle;
    };

    std::uint32_t HandleFor(const std::shared_ptr<IDispatch>& object) override {
        return static_cast<const Object&>(*object).Handle;
    }
    std::shared_ptr<IDispatch> ObjectFor(std::uint32_t handle) override {
        return std::make_shared<Object>(handle);
    }
};

Bytes Written(const Variant& value, IObjectMarshaller& objects) {
    WireWriter out;
    WriteVariant(out, value, objects);
    return out.Take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FakeObjects objects;
    WireReader in(std::span<const Byte>(data, size));
    Variant value;
    try {
        value = ReadVariant(in, objects);
    } catch (const EFrameError&) {
        return 0;
    }
    const Bytes once = Written(value, objects);
    WireReader again(once);
    const Bytes twice = Written(ReadVariant(again, objects), objects);
    Check(again.AtEnd(), "a written variant reads back shorter than it was written");
    Check(once == twice, "a variant does not survive the wire");
    return 0;
}
