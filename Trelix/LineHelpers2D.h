// Helpers on the host's plane records, in the host's naming. A line runs from e1 (start) to e2 (end). The
// corner functions take a reverse flag per line: false when the line's end lies at the corner where the two
// meet, true when its start does. Lines are compared and intersected as infinite lines.
#pragma once

#include "host/HostGeometry.h"
#include "profile/TrelixApi.h"

// True when the points are closer than the tolerance; exactly the tolerance apart is false.
TRELIX_API bool test_p2d(const p_2d& a, const p_2d& b, double tolerance);
TRELIX_API void line_2d(const p_2d& start, const p_2d& end, l_2d& out);
// Moves each end inward by the amount along the line (outward for a negative amount). A line shorter than
// 1e-5 has no direction and is left unchanged.
TRELIX_API void trunc_line(double amount, l_2d& line);
TRELIX_API void reverse_ln(l_2d& line);
TRELIX_API void reverse_lines(l_2d& first, l_2d& second, bool reverseFirst, bool reverseSecond);
// The corners c1 to c4 of the ring of lines joining the given lines' ends: with A from l4's end to l2's
// start, B from l1's end to l3's start, K from l3's end to l1's start and D from l2's end to l4's start,
// c1 = K x A, c2 = A x B, c3 = B x D, c4 = D x K. A corner whose lines do not meet is left as passed.
TRELIX_API void calc_fil_cpts(const l_2d& l1, const l_2d& l2, const l_2d& l3, const l_2d& l4, p_2d& c1,
                              p_2d& c2, p_2d& c3, p_2d& c4);
// Moves the corner ends of both lines to their intersection; both unchanged (ok false) when they do not meet.
TRELIX_API void trim_ln_2d(l_2d& first, l_2d& second, bool reverseFirst, bool reverseSecond, bool& ok);
// Trims both lines at the corner to the tangent points of an arc of the radius and builds that arc,
// counter-clockwise the short way round from one tangent point to the other. On failure (ok false) the lines
// and the arc are unchanged.
TRELIX_API void fillet_ln_2d(l_2d& first, l_2d& second, a_2d& arc, double radius, bool reverseFirst,
                             bool reverseSecond, bool& ok);
