// What the operation and NCI managers record of each call, read from the operation list and MFC's
// module state at the moment of the call.
#include "host/HostCore.h"

#include "HostState.h"

#include "mfc/ModuleState.h"

namespace {

std::u16string FieldText(const char16_t* field, std::size_t capacity) {
    std::u16string text;
    for (std::size_t i = 0; i < capacity && field[i] != u'\0'; ++i)
        text += field[i];
    return text;
}

template <std::size_t N> std::u16string FieldText(const char16_t (&field)[N]) {
    return FieldText(field, N);
}

} // namespace

HostTest::OperationNames HostTest::NamesOf(const operation& op) {
    return {FieldText(op.addin_name), FieldText(op.prm_entry), FieldText(op.geom_entry),
            FieldText(op.regen_entry)};
}

HostTest::ManagerCall host::detail::ManagerCallOn(long opId, int mode) {
    HostTest::ManagerCall call{opId, mode, {}, AfxGetResourceHandle()};
    if (const operation* listed = TpMainOpMgr.GetMainOpList().OpByID(opId))
        call.listed = HostTest::NamesOf(*listed);
    return call;
}
