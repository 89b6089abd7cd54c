#include "datalayer/SingleCD.h"
#include "forms/SingleCF.h"

namespace kovi {

bool TfrmSingle::DoSave() {
    LastSaveFailed = true;
    return false;
}

} // namespace kovi
