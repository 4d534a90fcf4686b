/*
 * Keeps a chain of shared entities together with lazily computed gap values, and can carry the
 * chain into another frame. MaxGap fills its caches on demand; Add, Clear and GetEnt empty them,
 * while SnapEnds and direct writes to an entity do not. TransformInto assembles its result in a
 * separate profile with Add and SnapEnds and hands it to the target only once every entity has
 * been mapped.
 */
#include "profile/Profile.h"

#include "profile/ArcEnt.h"
#include "profile/PointList.h"

#include <cmath>

namespace {

// Chord tolerance at which arcs are faceted when a profile is carried into another frame.
constexpr double kTransformChordTol = 0.05;

} // namespace

Profile::Profile() = default;

// The members are default-initialised first, so m_cachedLine is empty and the assignment takes the
// other's line whole, with level and colour.
Profile::Profile(const Profile& other) : Profile() {
    *this = other;
}

Profile::~Profile() = default;

Profile& Profile::operator=(const Profile& other) {
    if (this == &other) {
        return *this;
    }
    // Copies pointers, not entities: a change made through one profile shows in the other, whose
    // caches are not emptied by it.
    m_entities = other.m_entities;
    m_header1 = other.m_header1;
    m_header2 = other.m_header2;
    m_header3 = other.m_header3;
    m_header4 = other.m_header4;
    m_matrix = other.m_matrix;
    m_origin = other.m_origin;
    m_minLength = other.m_minLength;
    m_records = other.m_records;
    m_cachedFlag1 = other.m_cachedFlag1;
    m_cachedFlag2 = other.m_cachedFlag2;
    m_maxGapClosed = other.m_maxGapClosed;
    m_maxGapOpen = other.m_maxGapOpen;
    m_cachedValue1 = other.m_cachedValue1;
    m_cachedValue2 = other.m_cachedValue2;
    m_cachedValue3 = other.m_cachedValue3;
    // A cached line already here keeps its own level and colour and takes only the other's points.
    if (other.m_cachedLine && m_cachedLine) {
        m_cachedLine->m_startPt = other.m_cachedLine->m_startPt;
        m_cachedLine->m_endPt = other.m_cachedLine->m_endPt;
    } else {
        // Reached when at least one side has no line: the other's line is copied whole, or this
        // one becomes empty.
        m_cachedLine = other.m_cachedLine;
    }
    m_cachedPoint1 = other.m_cachedPoint1;
    m_cachedPoint2 = other.m_cachedPoint2;
    return *this;
}

// A new cache field must be emptied here and copied in operator=.
void Profile::ResetCache() {
    m_cachedFlag1.reset();
    m_cachedFlag2.reset();
    m_maxGapClosed.reset();
    m_maxGapOpen.reset();
    m_cachedValue1.reset();
    m_cachedValue2.reset();
    m_cachedValue3.reset();
    m_cachedLine.reset();
    m_cachedPoint1.reset();
    m_cachedPoint2.reset();
}

void Profile::Clear() {
    m_entities.clear();
    ResetCache();
}

std::shared_ptr<ProfileEnt> Profile::GetEnt(std::int64_t index) {
    ResetCache();
    // With 3 entities the indices 0 to 2 are accepted.
    if (index < 0 || static_cast<std::uint64_t>(index) >= m_entities.size()) {
        return {};
    }
    return m_entities[static_cast<std::size_t>(index)];
}

// The limit lasts until the first entity accepted here. With m_minLength 0.5 a line of 0.2 is
// refused and the limit stays; a line of 2 is appended and the limit drops to 0, after which a
// line of 0.2 is accepted too.
std::int64_t Profile::Add(const ProfileEnt& ent) {
    if (!ent.IsDegenerate(m_minLength)) {
        m_entities.push_back(ent.Clone());
        m_minLength = 0.0;
        ResetCache();
    }
    // A refused entity gives the index of the last one already present, or -1 in an empty profile,
    // so the result alone does not tell whether anything was appended.
    return static_cast<std::int64_t>(m_entities.size()) - 1;
}

std::int64_t Profile::Add(std::shared_ptr<ProfileEnt> ent) {
    // The test for an empty pointer comes first; it protects the call after it and keeps empty
    // pointers out of m_entities.
    if (ent && !ent->IsDegenerate(m_minLength)) {
        m_entities.push_back(std::move(ent));
        ResetCache();
    }
    return static_cast<std::int64_t>(m_entities.size()) - 1;
}

double Profile::MaxGap(bool includeClosing) {
    if (includeClosing && m_maxGapClosed) {
        return *m_maxGapClosed;
    }
    if (!includeClosing && m_maxGapOpen) {
        return *m_maxGapOpen;
    }
    // Gaps are compared as squares, so a root is taken only for the final values.
    double largestSq = 0.0;
    const auto widen = [&largestSq](double distSq) {
        if (distSq > largestSq) { // a NaN gap leaves the running value
            largestSq = distSq;
        }
    };
    for (std::size_t i = 1; i < m_entities.size(); ++i) {
        widen(DistanceSquared(m_entities[i]->StartPt(), m_entities[i - 1]->EndPt()));
    }
    // Stored before the closing gap is widened in, which would otherwise end up in the open value.
    // Inner gaps of 0.1 and 0.3 with a closing gap of 0.5 give 0.3 open and 0.5 closed.
    m_maxGapOpen = std::sqrt(largestSq);
    // An empty profile skips this, returns 0 and leaves m_maxGapClosed unset. For a single entity
    // the closing gap is the distance between its own ends.
    if (includeClosing && !m_entities.empty()) {
        widen(DistanceSquared(m_entities.front()->StartPt(), m_entities.back()->EndPt()));
        m_maxGapClosed = std::sqrt(largestSq);
        return *m_maxGapClosed;
    }
    return *m_maxGapOpen;
}

void Profile::SnapEnds() {
    if (m_entities.empty()) {
        return;
    }
    for (std::size_t i = 1; i < m_entities.size(); ++i) {
        // Only starts move and ends stay, so one forward pass joins the whole chain. Entities
        // shared with a copied profile move there too.
        m_entities[i]->SetStartPt(m_entities[i - 1]->EndPt());
    }
    ProfileEnt& first = *m_entities.front();
    const ProfileEnt& last = *m_entities.back();
    if ((first.StartPt() - last.EndPt()).Length() < kZeroLength) {
        // A copy: for a single entity the end point reference belongs to the entity being changed.
        const VectorEnt closingPoint = last.EndPt();
        first.SetStartPt(closingPoint);
    }
}

bool Profile::TransformInto(Profile& target, const gte::Matrix<3, 3, double>& m,
                            const VectorEnt& origin) const {
    // Collects the result apart from the target, so an early return leaves the target as it was.
    // Its m_minLength is 0, so Add drops nothing, not even zero-length lines.
    Profile work;
    for (const std::shared_ptr<ProfileEnt>& ent : m_entities) {
        switch (ent->EntType()) {
        case kLineEntType:
            work.Add(LineEnt(ent->StartPt().Transform(m, origin), ent->EndPt().Transform(m, origin),
                             ent->m_level, ent->m_color));
            break;
        case kArcEntType: {
            const auto* arc = dynamic_cast<const ArcEnt*>(ent.get());
            PointList points;
            // The arc is faceted in its own frame before mapping, so a matrix that enlarges also
            // enlarges the deviation from the true arc.
            if (arc == nullptr || !arc->ToPoints(kTransformChordTol, points) || points.m_points.empty()) {
                return false;
            }
            for (std::size_t k = 1; k < points.m_points.size(); ++k) {
                // n points give n - 1 lines, which take the constructor's level 1 and colour 10,
                // unlike mapped lines, which keep their own.
                work.Add(LineEnt(points.m_points[k - 1].Transform(m, origin),
                                 points.m_points[k].Transform(m, origin)));
            }
            break;
        }
        default: // ellipses cannot be carried into another frame
            return false;
        }
    }
    // Runs before the insertion, so only the new entities are joined; a gap to what the target
    // already holds remains.
    work.SnapEnds();
    if (!work.m_entities.empty()) {
        target.m_entities.insert(target.m_entities.end(), work.m_entities.begin(), work.m_entities.end());
        target.ResetCache();
    }
    return !target.m_entities.empty();
}
