// Conversions between profiles and host geometry (entities, chains, contour records), and copious-data
// blocks. Failures come back as false, null or empty results; nothing is shown to the user. Host records
// are read, never changed; entities stored before a later step fails stay in the database.
#pragma once

#include "host/Chain.h"
#include "host/ContourRecord.h"
#include "host/Entity.h"
#include "pelo/ProfileList.h"
#include "profile/PointList.h"
#include "profile/Profile.h"
#include "profile/ProfileEnt.h"
#include "profile/TrelixApi.h"

#include <memory>
#include <vector>

// Profile to host. Points are taken in the coordinates of the view; lines and arcs go through PLine and
// PArc, ellipses through the host's calc_ellipse in world coordinates whatever the view.
TRELIX_API bool ProfEntToHostEnt(std::shared_ptr<ProfileEnt> entity, int view, unsigned char colour,
                                 int level, ent& record);
// One record (id 0: not stored) or id per profile entry; false when any entry was not stored, true for an
// empty profile. False with an empty output for a null profile.
TRELIX_API bool ProfileToHostEnts(std::shared_ptr<Profile> profile, int view, unsigned char colour, int level,
                                  std::vector<ent>& records);
TRELIX_API bool ProfileToHostEnts(std::shared_ptr<Profile> profile, int view, unsigned char colour, int level,
                                  std::vector<long>& ids);
// A chain of newly stored entities in the plane's view; the caller frees it with free_chains. Null for an
// empty or gapped profile, an unknown plane or a failed store.
TRELIX_API CHAIN* ProfileToChain(std::shared_ptr<Profile> profile, long planeId, unsigned char colour,
                                 int level);
// Points in world coordinates; the records of those stored. False when any point was not stored.
TRELIX_API bool PointsToHostEnts(PointList points, int view, unsigned char colour, int level,
                                 std::vector<ent>& records);
// Plane ids below 1 stand for plane 1.
TRELIX_API CHAIN* PointsToChain(PointList points, long planeId, unsigned char colour, int level);
// Contour records from the start index (negative: 0): the first entity's start, then one record per
// entity; the caller releases the array with delete[]. Null with count 0 for an empty or null profile or
// a size that cannot be allocated.
TRELIX_API ctour_rec* ProfileTo_ctour_recs(std::shared_ptr<Profile> profile, long start, long& count);

// Host to profile. The planar family keeps lines and arcs; the sampled family turns every chain entity
// into points (spacing > 0, chord tolerance >= kScalarTol) joined by lines of level 1111, colour 6.
TRELIX_API std::shared_ptr<Profile> ChainToProfile(CHAIN* chain, long planeId, double tolerance);
TRELIX_API PointList HostLineEntToPoints(ent& line, double spacing);
// Points in world coordinates; none when the arc's view (other than 1) has no frame to turn them into world.
TRELIX_API PointList HostArcEntToPoints(ent& arc, double chordTol, double maxSpacing);
TRELIX_API PointList HostSplineEntToPoints(ent& spline, double chordTol, double spacing);
// Null when the chain is null, has no entries, or a line, arc or spline of it gives no points. Plane ids
// of 1 or more turn the profile into that plane's frame.
TRELIX_API std::shared_ptr<Profile> ChainTo3DProfile(CHAIN* chain, double chordTol, double spacing,
                                                     long planeId);
// The sampled chain split after every joint of two lines turning by more than the angle tolerance; a list
// holding one empty profile when the chain gives none.
TRELIX_API std::shared_ptr<ProfileList> ChainTo3DProfile(double angleTol, CHAIN* chain, double chordTol,
                                                         double spacing);
TRELIX_API std::shared_ptr<Profile> ProfileFrom_ctour_recs(const ctour_rec* records, double z, long start,
                                                           int colour, int level, long count);
// The leading point entities of the chain.
TRELIX_API PointList ChainsToPoints(CHAIN* chain);

// Copious data. Blocks of 0 to kMaxCopiousDataBytes bytes are stored, padded with zeros to whole groups of
// 24 bytes (and 24 more when already whole); reading gives back the number of bytes the entity reports, in
// a new[] block that the caller releases with delete[].
inline constexpr int kMaxCopiousDataBytes = 32767;
TRELIX_API bool MemoryBlockToCopiousDataEntity(short tag, const unsigned char* data, int length,
                                               DB_LIST_ENT*& node);
TRELIX_API bool CopiousDataEntityToMemoryBlock(const ent& record, unsigned char** block);
