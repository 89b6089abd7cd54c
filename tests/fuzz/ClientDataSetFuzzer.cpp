// A client data set opened on a packet from the server or a file. A bad packet raises
// EDatabaseError and leaves the data set as it was; a good one can be browsed to its end,
// nested rows included, and gives back the same records.
#include "FuzzSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/Packet.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace platform;
using kovi::fuzz::Check;

namespace {

void Browse(TDataSet& ds, int depth) {
    for (ds.First(); !ds.Eof(); ds.Next()) {
        for (int i = 0; i < ds.FieldCount(); ++i) {
            TField* field = ds.Fields()[i];
            (void)field->IsNull();
            // A value the field cannot show (a date far outside the calendar) is a clear
            // error of the field, not of the packet.
            try {
                (void)field->AsString();
                (void)field->DisplayText();
            } catch (const EConvertError&) {
            }
        }
        if (depth > 3)
            continue;
        for (TDataSetField* nested : ds.DataSetFields()) {
            TClientDataSet detail;
            detail.SetDataSetField(nested);
            detail.Open();
            Browse(detail, depth + 1);
            detail.Close();
        }
    }
}

// A data set open on two records, to see that a refused packet leaves them.
void OpenKnown(TClientDataSet& ds) {
    ds.FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add("NAME", TFieldType::ftString, 20);
    ds.CreateDataSet();
    for (int id = 1; id <= 2; ++id) {
        ds.Append();
        ds.Fields()[0]->SetAsInteger(id);
        ds.Fields()[1]->SetAsString("row " + std::to_string(id));
        ds.Post();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool fromFile = data[0] & 1;
    const AnsiBytes packet(reinterpret_cast<const char*>(data + 1), size - 1);

    TClientDataSet ds;
    OpenKnown(ds);
    const AnsiBytes before = PacketFromVariant(ds.Data());
    try {
        if (fromFile) {
            static const kovi::fuzz::ScratchFile file(".cds");
            file.Write(packet);
            ds.LoadFromFile(file.Path());
        } else {
            ds.SetData(PacketToVariant(packet));
        }
    } catch (const EDatabaseError&) {
        Check(ds.Active() && PacketFromVariant(ds.Data()) == before,
              "a refused packet changed the open data set");
        return 0;
    }
    if (!ds.Active()) {
        Check(packet.empty(), "a packet closed the data set");
        return 0;
    }
    Browse(ds, 0);
    const AnsiBytes loaded = PacketFromVariant(ds.Data());
    Check(loaded == EncodeDataPacket(*DecodeDataPacket(packet)),
          "the data set does not give back the records it was opened on");
    return 0;
}
