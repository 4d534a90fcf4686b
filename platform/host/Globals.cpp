// The host's globals, at the values of a new inch part.
#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/SysTypes.h"

#include "HostState.h"

#include <cstring>

namespace {

// These defaults serve both the initial values below and ResetGlobals, so a reset gives the same
// values as start-up.
constexpr double kDefaultTol = 0.00005;
constexpr double kDefaultNcTol = 0.0001;
constexpr double kDefaultCurveChordDev = 0.001;
constexpr unsigned char kDefaultMainColor = 10;
constexpr unsigned char kDefaultSelectColor = 14;
constexpr int kDefaultLevel = 1;

bool metricPart = false;
int repaintCount = 0;

} // namespace

double tol = kDefaultTol;
double nc_tol = kDefaultNcTol;
int main_level = kDefaultLevel;
double curve_chord_dev = kDefaultCurveChordDev;
unsigned char main_color = kDefaultMainColor;
unsigned char select_color = kDefaultSelectColor;
attributes main_attrib{};
double constr_depth = 0.0;
operation cur_op{};
TpOpMgr TpMainOpMgr;

bool IsMetric() {
    return metricPart;
}

// Only counts the request; RepaintCount reads the total since the last reset.
void repaint_graphics() {
    ++repaintCount;
}

int HostTest::RepaintCount() {
    return repaintCount;
}

void HostTest::SetTolerances(double tolerance, double ncTolerance, double curveChordDeviation) {
    tol = tolerance;
    nc_tol = ncTolerance;
    curve_chord_dev = curveChordDeviation;
}

// Changes only the flag; tolerances and depth are not converted.
void HostTest::SetMetric(bool metric) {
    metricPart = metric;
}

// Puts back the plain values first, then empties the operation list and the planes through their
// own methods, since those are objects with content of their own.
void host::detail::ResetGlobals() {
    HostTest::SetTolerances(kDefaultTol, kDefaultNcTol, kDefaultCurveChordDev);
    metricPart = false;
    repaintCount = 0;
    main_level = kDefaultLevel;
    main_color = kDefaultMainColor;
    select_color = kDefaultSelectColor;
    main_attrib = {};
    constr_depth = 0.0;
    std::memset(&cur_op, 0, sizeof cur_op);
    TpMainOpMgr.GetMainOpList().Clear();
    Host::Globals::Planes::GetPlanes().Reset();
}
