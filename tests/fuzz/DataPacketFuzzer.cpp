// Packets from the server and from files: records, changes and apply results. A packet either
// decodes or raises EDatabaseError; what decodes encodes again to a packet that decodes to the
// same bytes.
#include "FuzzSupport.h"
#include "platform/data/Packet.h"

#include <algorithm>
#include <cstdint>

using namespace platform;
using kovi::fuzz::Check;

namespace {

void RecordsPacket(std::string_view packet) {
    std::shared_ptr<TRecordTable> table;
    try {
        table = DecodeDataPacket(packet);
    } catch (const EDatabaseError&) {
        return;
    }
    const AnsiBytes again = EncodeDataPacket(*table);
    const AnsiBytes twice = EncodeDataPacket(*DecodeDataPacket(again));
    Check(again == twice, "a decoded records packet does not encode stably");
    // The change log of what was read travels as a change packet the provider can read.
    const AnsiBytes delta = EncodeDeltaPacket(*table, nullptr);
    DecodeDeltaPacket(delta);
}

void ChangePacket(std::string_view packet) {
    try {
        const TDeltaPacket delta = DecodeDeltaPacket(packet);
        // A table with data-set columns gives every row one list per column; one without gives
        // none.
        const auto& columns = delta.Schema->Columns;
        const bool hasNested = std::any_of(columns.begin(), columns.end(),
                                           [](const TColumnDef& column) { return column.Nested; });
        for (const TDeltaRow& row : delta.Rows)
            Check(row.Nested.size() == (hasNested ? columns.size() : 0),
                  "a change row without its nested lists");
    } catch (const EDatabaseError&) {
    }
}

void ApplyResult(std::string_view packet) {
    TApplyResult result;
    try {
        result = DecodeApplyResult(packet);
    } catch (const EDatabaseError&) {
        return;
    }
    const TApplyResult again = DecodeApplyResult(EncodeApplyResult(result));
    Check(again.Errors.size() == result.Errors.size() && again.Committed == result.Committed,
          "an apply result does not survive encoding");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view packet(reinterpret_cast<const char*>(data), size);
    // The kind byte picks the decoder, so one corpus serves all three.
    if (size < 4)
        return 0;
    switch (packet[3]) {
    case 'U':
        ChangePacket(packet);
        break;
    case 'E':
        ApplyResult(packet);
        break;
    default:
        RecordsPacket(packet);
        break;
    }
    return 0;
}
