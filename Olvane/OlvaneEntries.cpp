// Old operations of three families (plain, BK and WA names) call different entries for the same action.
// Every entry answers 0 whatever happened: the host is told nothing of the conversion or the action.
#include "OlvaneEntries.h"

#include "ConversionPrompt.h"
#include "FollowUpActions.h"
#include "HostVersion.h"
#include "MainWindow.h"
#include "OlvaneModule.h"
#include "ResourceHandleSwitch.h"

#include "host/HostCore.h"
#include "host/HostMill.h"
#include "win/MessageBox.h"

namespace {

void EditParameters() {
    DB_LIST_ENT* node = nullptr;
    bool ok = false;
    operation_manager(&cur_op, OP_MGR_EDIT_PARAMETERS, &node, ok);
}

int ConvertThen(void (*action)()) {
    if (PromptConvertOp())
        action();
    return 0;
}

} // namespace

extern "C" {

int m_main() {
    const ResourceHandleSwitch toOlvane(OlvaneModuleHandle());
    MessageBoxW(MainWindow(), L"This is the Olvane add-in", L"Olvane", MB_OK);
    return 0;
}

int m_version(int hostVersion) {
    return AnsweredHostVersion(hostVersion);
}

int OpMgrPrmHook() {
    return ConvertThen(EditParameters);
}

int BKOpMgrPrmHook() {
    return ConvertThen(EditParameters);
}

int WAOpMgrPrmHook() {
    return ConvertThen(EditParameters);
}

int RegenNciHook() {
    return ConvertThen(RegenOpNci);
}

int BKRegenNciHook() {
    return ConvertThen(RegenOpNci);
}

int WARegenNciHook() {
    return ConvertThen(RegenOpNci);
}

int OpMgrGeomHook() {
    return ConvertThen(SelectSolidsForOp);
}

int OpMgrGeomOutlHook() {
    return ConvertThen(TransferOutlineChains);
}
}
