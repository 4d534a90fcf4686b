// Test control of the host stand-in: resets the host, sets its tolerances and units, scripts failures and
// the chain manager, and reads what the system left in the host. Not part of the host's interface; only
// tests call it. Message boxes and debug output are read through WinTestControl.h.
#pragma once

#include "host/Chain.h"
#include "host/Entity.h"
#include "host/HostApi.h"
#include "host/HostMill.h"
#include "host/Operation.h"
#include "host/Xform.h"
#include "mfc/MfcTestControl.h"
#include "win/WinTestControl.h"

#include <functional>
#include <string>
#include <vector>

namespace HostTest {

// Defaults after a reset: inch part, tol 0.00005, nc_tol 0.0001, curve_chord_dev 0.001, main colour 10,
// select colour 14, main level 1, construction depth 0, zero attributes, zero cur_op, a main window.
HOST_API void Reset(); // also resets the Windows and MFC stand-ins

HOST_API void SetTolerances(double tolerance, double ncTolerance, double curveChordDeviation);
HOST_API void SetMetric(bool metric);
HOST_API void SetMainFramePresent(bool present);
// Calls of repaint_graphics since the reset.
HOST_API int RepaintCount();

// Host calls that a test can make fail.
enum class HostCall {
    StoreEnt,
    RecordBoundariesAddChain,
    AddCurveToChain,
    ChainManager,
    // planes and views
    HostPlanesAdd,
    FindViewK,
    // transforms
    XformStoreEnt,
    // curve evaluation and contour conversion
    PtOnEntFromT,
    LengthEnt,
    ProjPtOnEnt,
    CalcEllipse,
    AllocNc,
    ChainToEptrs,
    ChainToCtourArray,
    ConstrNsArc,
    MakeCopiousDataFromPts,
    // surfaces
    EvalSurf,
    ProjectPtOntoSurf,
    TranslateSilent,
    // operation and NCI managers, associations
    OperationManager,
    NciManager,
    StoreEntAssoc,
    // the operation list's database access
    DatabaseRetrieve,
    UpdateListAndDB,
    Count // number of failable calls; sizes the fault table
};
// The call fails once, after `successesBefore` further successful calls.
HOST_API void FailCall(HostCall call, int successesBefore = 0);
// How often the call was made since the reset.
HOST_API int CallCount(HostCall call);

// Live entities in database order.
HOST_API std::vector<ent> DatabaseEntities();
HOST_API std::size_t DeletedEntityCount();

struct RecordedChain {
    std::string sourceFile;
    std::string function;
    int line;
    bool open;
};
// Every chain registered with RecordBoundaries_Add_Chain since the reset, in order.
HOST_API std::vector<RecordedChain> RecordedChains();
// Chains made by the host (recorded, fetched by the chain manager) and not yet freed, the operations'
// chains included.
HOST_API std::size_t LiveChainCount();

// A chain entry as tests compare it: the entity id and the direction flag.
struct ChainEntry {
    long entityId;
    short rev;
    bool operator==(const ChainEntry&) const = default;
};
HOST_API std::vector<ChainEntry> ChainEntries(const CHAIN* chain);
// The operation's chains in order, each with its type.
struct OperationChain {
    short type;
    std::vector<ChainEntry> entries;
    bool operator==(const OperationChain&) const = default;
};
HOST_API std::vector<OperationChain> OperationChains(long opId);

// Handler of the next interactive chain-manager session (mode 0); its result is the manager's ok. Sessions
// without a handler are cancelled (ok false).
using ChainManagerSession = std::function<bool(chain_manager_info& request, short chainType)>;
HOST_API void ScriptChainManagerSessions(std::vector<ChainManagerSession> sessions);

struct ChainManagerCall {
    long opId;
    short mode;
    short chainType;
    std::u16string text;
};
HOST_API std::vector<ChainManagerCall> ChainManagerCalls();

// Answers of the next picks (SelectEnts), in order: the user confirms the entities of these ids (those of
// a type outside the pick's mask are not taken) or cancels. The picked entities whose ids are also in
// staleIds are deleted before the pick returns, so their nodes in the pick's list are stale. Picks without a
// scripted answer are cancelled.
struct Pick {
    bool confirmed;
    std::vector<long> entityIds;
    std::vector<long> staleIds = {};
};
HOST_API void ScriptPicks(std::vector<Pick> picks);
HOST_API std::vector<std::wstring> PickPrompts();
struct PickRequest {
    std::wstring prompt;
    long typeMask;
    int preselection;
    bool allowMany;
};
HOST_API std::vector<PickRequest> PickRequests();

// Every set_clr_sel_bits call since the reset, with its arguments.
struct SelectionBitsCall {
    int firstState;
    int firstBit;
    int secondState;
    int secondBit;
    long typeMask;
    bool redraw;
    bool flag;
    bool operator==(const SelectionBitsCall&) const = default;
};
HOST_API std::vector<SelectionBitsCall> SelectionBitsCalls();

// The names that an operation record gives its add-in and entries, up to their terminators.
struct OperationNames {
    std::u16string addin;
    std::u16string parameter;
    std::u16string geometry;
    std::u16string regeneration;
    bool operator==(const OperationNames&) const = default;
};
HOST_API OperationNames NamesOf(const operation& op);

// What the operation and NCI managers saw when they were called: the operation, the mode, the names of the
// operation as the operation list held it (empty for an operation it does not hold) and MFC's current
// resource handle on the calling thread.
struct ManagerCall {
    long opId;
    int mode;
    OperationNames listed;
    HINSTANCE resourceHandle;
};
struct OperationManagerCall : ManagerCall {
    OperationNames passed; // the names of the record given to the call
};
struct NciManagerCall : ManagerCall {
    bool recordWasZero; // the NCI record came in zero-filled
};
HOST_API std::vector<OperationManagerCall> OperationManagerCalls();
HOST_API std::vector<NciManagerCall> NciManagerCalls();
// True while a pick's prompt has not been cleared.
HOST_API bool PromptShown();

// What the last xform_setup since the reset was given.
struct XformSetup {
    int calls;
    xform_record transform;
    xform_type type;
};
HOST_API XformSetup LastXformSetup();

// Unstored line and arc records (an arc's centre in its view's coordinates), for test input.
HOST_API ent LineRecord(const p_3d& start, const p_3d& end);
HOST_API ent ArcRecord(const p_3d& centre, double radius, double start, double sweep, short view);

// An unstored spline record (S_ID or NB_ID) of the control points, `degree` pieces each (so
// degree * pieces + 1 points), over [t0, t1]; weights 1 when none are given. Refuses (throws
// std::invalid_argument) a count that does not fit the degree or the record.
HOST_API ent SplineRecord(std::int32_t type, int degree, const std::vector<p_3d>& controlPoints,
                          double t0 = 0.0, double t1 = 1.0, const std::vector<double>& weights = {});

// Records in the buffer that alloc_nc hands out (default 2000); takes effect at the next new buffer.
HOST_API void SetNcBufferRecords(long records);

// Builds a chain of stored entities, each entry in its own direction, for scripts and test input.
HOST_API CHAIN* MakeChain(const std::vector<ChainEntry>& entries, short type = 0);

} // namespace HostTest
