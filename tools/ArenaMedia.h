#pragma once
// The arena, the table's last level: its frame (start, medals, the finish
// that rolls the credits) and, west of the course, a sand ring with its own
// NPC map where the creatures fight the hero. The media writer calls it in
// place of the arena's bare frame; the frame log and the arena's run read
// the actors by the names below.
#include <string>

namespace demo {

// The ring: sand west of the course's floor, over which the arena's NPC map
// lies; the course's lane at x 0 stays clear of it.
inline constexpr float kRingWest = -1800;
inline constexpr float kRingEast = -600;
inline constexpr float kRingSouth = -200;
inline constexpr float kRingNorth = 1300;
inline constexpr const char* kArenaMapName = "arenaMap";

// The bee: it waits at its post until the hero comes within kBeeWake, then
// follows it and, once within kBeeReach straight ahead, dashes at it over its dash track
// (kBeeDashFrames), at most kBeeDashMax. Its touch costs the hero
// kBeeSting energy; a punch throws it back.
inline constexpr const char* kBeeName = "bee";
inline constexpr float kBeePost[2] = {-1200, 480};
inline constexpr float kBeeWake = 500;
inline constexpr float kBeeReach = 260;
inline constexpr float kBeeDashFrames = 12;
inline constexpr float kBeeDashMax = 300;
inline constexpr int kBeeSting = 10;
// Each throw of the bee adds one to the persistent float kKnockSlot and
// kKnockScore to the shooting score, whose best the persistent float
// kBestSlot keeps.
inline constexpr int kKnockSlot = 5;
inline constexpr int kBestSlot = 6;
inline constexpr int kKnockScore = 10;
// Its life, an energy bar of 100 (hidden), loses kBeeHurt at each throw;
// spent (the third throw), the bee is beaten and stays down.
inline constexpr int kBeeHurt = 40;

// The hopper: woken by a hero within kHopperWake, it glides from hop point
// to hop point (kHopPrefix 1 to 3, at kHops) over kHopGlide frames and,
// kHopperPause frames after each hop, lunges toward the hero's side.
inline constexpr const char* kHopperName = "hopper";
inline constexpr const char* kHopPrefix = "hop_";
inline constexpr float kHops[3][2] = {{-1350, 900}, {-1150, 750}, {-1400, 650}};
inline constexpr float kHopperWake = 700;
inline constexpr float kHopGlide = 10;
inline constexpr float kHopperPause = 30;

// The gunner at kGunnerAt turns its head to a hero within kGunnerRange and
// fires its bullet every kGunnerPeriod frames at kBulletSpeed; a bullet
// within kBulletReach of the hero hits it (20 energy).
inline constexpr const char* kGunnerName = "gunner";
inline constexpr const char* kBulletName = "bullet";
inline constexpr float kGunnerAt[2] = {-1000, 1150};
inline constexpr float kGunnerRange = 800;
inline constexpr float kGunnerPeriod = 60;
inline constexpr float kBulletSpeed = 12;
inline constexpr float kBulletReach = 80;

// The swimmer swims over the ring's south through the swim points
// (kSwimPrefix 1 to 3 at kSwims: x, y, height over the floor); the strafer
// at kStraferAt steps sideways away from a hero within kStraferWake, by its
// stride over its step track of kStrafeFrames, as far as the map allows
// up to kStrafeDistance.
inline constexpr const char* kSwimmerName = "swimmer";
inline constexpr const char* kSwimPrefix = "swim_";
inline constexpr float kSwims[3][3] = {{-1500, 0, 150}, {-1000, -100, 250}, {-1300, 250, 100}};
inline constexpr const char* kStraferName = "strafer";
inline constexpr float kStraferAt[2] = {-800, 200};
inline constexpr float kStraferWake = 500;
inline constexpr float kStrafeDistance = 200;
inline constexpr float kStrafeFrames = 25;

// The hero's eggs: the roll button shows an egg of its pool (kEggPool) at
// its hand and throws it. The egg climbs over its release (kEggRelease
// frames) and homes on the nearest target ahead that is still up, bursting
// where it touches something; a touched target withdraws and vanishes. The
// targets (an egg, a water and a glove target, kTargetNames at kTargets)
// show their aim point, a disc kTargetHeight over the floor.
inline constexpr int kEggPool = 2;
inline constexpr float kEggRelease = 8;
inline constexpr float kEggClimb[2] = {40, 20};
inline constexpr float kEggTopSpeed = 30;
inline constexpr const char* kTargetNames[3] = {"eggTarget", "waterTarget", "gloveTarget"};
inline constexpr float kTargets[3][2] = {{-1333, 416}, {-1256, 726}, {-1446, 594}};
inline constexpr float kTargetHeight = 300;

// The sprinkler and the boxer (kSquirterNames at kSquirters) fire a water
// bullet and a glove from their pools every kSquirtPeriod frames once the
// hero is within kGunnerRange, straight from their nozzle toward the
// hero's stand (kHeroStand); each flies at kSquirtSpeed, slowing to half over its
// life of kSquirtLife frames, and ends on the first thing it meets.
inline constexpr const char* kSquirterNames[2] = {"sprinkler", "boxer"};
inline constexpr float kSquirters[2][2] = {{-835, 1000}, {-835, -150}};
inline constexpr float kHeroStand[2] = {-835, 372};
inline constexpr float kSquirtPeriod = 45;
inline constexpr float kSquirtSpeed = 20;
inline constexpr float kSquirtLife = 50;

// The gate: a block (half extents kGateHalf) standing by the ring's west
// edge at kGateFrom glides over kGateSlide frames onto the walker's lane at
// gate_1 (kGateTo), then its map upgrader rebuilds the kGateArea x
// kGateArea cells round it, one flood step a frame. It slides once the bee
// is beaten and the three targets are down. The walker waits at kWalkerAt
// until the map is rebuilt and walks to way_1 (kWay) over the map, round the
// gate; there it wakes the crane.
inline constexpr const char* kGateName = "gate";
inline constexpr float kGateFrom[2] = {-1760, 1050};
inline constexpr float kGateTo[2] = {-1600, 1050};
inline constexpr float kGateHalf[3] = {100, 20, 60};
inline constexpr float kGateSlide = 15;
inline constexpr int kGateArea = 10;
inline constexpr const char* kWalkerName = "walker";
inline constexpr float kWalkerAt[2] = {-1600, 650};
inline constexpr float kWay[2] = {-1600, 1250};

// The reed at kReedAt: kReedStill frames after the start it takes a random
// animation rate and rocks its "Root" bone about the vertical, swinging out
// over kReedRock frames and back. It wears a crown on its "reedTip" node,
// kReedTip off the bone's axis, which swings with it.
inline constexpr const char* kReedName = "reed";
inline constexpr float kReedAt[2] = {-1700, 400};
inline constexpr float kReedStill = 20;
inline constexpr float kReedRock = 10;
inline constexpr float kReedTip[3] = {0, 30, 80};

// The crane at kCraneAt: woken by the walker, it starts when the hero comes
// within kCraneWake; its claw follows the pad's stick
// inside a field of kCraneField on each axis; every kCatchEvery frames of
// steering its script reports a treasure caught, kCatches in all, then has
// the treasures counted down on the HUD.
inline constexpr const char* kCraneName = "crane";
inline constexpr float kCraneAt[2] = {-1700, 100};
inline constexpr float kCraneField = 300;
inline constexpr float kCraneWake = 300;
inline constexpr float kCatchEvery = 80;
inline constexpr int kCatches = 3;
// The peak of the arm's looping hum ("sound/objects/dzwig/ramie.wav"), which
// sounds whenever the stick moves the claw: well under the songs.
inline constexpr double kArmHumPeak = 900;

// The ball game on the floor's east side: once the crane has counted its
// catches and the hero comes within kBallReach of the ball on the mound,
// the ball's power bar sweeps; once it allows the throw the ball is pitched
// from the mound (kMound) to the plate (kPlate) at kPitchSpeed, kBallHeight
// over the floor. The throw button swings: a sweep stopped in the bar's
// last half refill sends the ball from the plate toward kHitEnd, past the
// floor's east edge, at kHitStep a grade, and the batter off from kBatterAt
// to the base (kBase), kRunStep faster at each later press up to kRunTop,
// its speed on its own bar. The ball probes kBallProbe down each frame of
// its flight; without a floor under it, it scores the hero's point.
inline constexpr const char* kBallName = "baseball";
inline constexpr const char* kBatterName = "batter";
inline constexpr float kBallReach = 300;
inline constexpr float kMound[2] = {450, 520};
inline constexpr float kPlate[2] = {450, 320};
inline constexpr float kHitEnd[2] = {750, 420};
inline constexpr float kBallHeight = 60;
inline constexpr float kBallProbe = 70;
inline constexpr float kPitchSpeed = 10;
inline constexpr float kHitStep = 8;
inline constexpr float kBallTop = 40;
inline constexpr float kBatterAt[2] = {400, 320};
inline constexpr float kBase[2] = {400, -100};
inline constexpr float kRunStep = 15;
inline constexpr float kRunTop = 40;
// A round ends kRoundPause frames after its hit or miss and the next one's
// bar sweeps; the kHomeRuns'th home run opens the finish's door.
inline constexpr float kRoundPause = 150;
inline constexpr int kHomeRuns = 5;

// The way to the finish: a wall across the floor (kWallY to kWallY +
// kWallDepth, kWallHeight high) and one between the ring and the floor's
// north part (from kWallY to the ring's north, kWallDepth wide, east of
// kRingEast), so that the finish is reached only through the door in the
// first wall. The ring asks the hero to beat the bee and hit the three
// targets, then the gate opens its map and wakes the crane; the crane,
// once the hero steers it to its last catch, starts the ball game; the ball
// game's home run opens the door (kDoorHalf, at kDoorAt), which slides
// kDoorSlide east into the wall, on its "doorLine", at kDoorSpeed a frame.
inline constexpr float kWallY = 650;
inline constexpr float kWallDepth = 40;
inline constexpr float kWallHeight = 250;
inline constexpr const char* kDoorName = "door";
inline constexpr float kDoorAt[2] = {0, kWallY + kWallDepth / 2};
inline constexpr float kDoorHalf[3] = {100, 15, kWallHeight / 2};
inline constexpr float kDoorSlide = 220;
// The checkpoints past the tasks: the ring's by the crane, the crane's
// before the plate, the ball game's beyond the door (short of the finish
// line at y 800).
inline constexpr float kRingPost[2] = {-1450, 100};
inline constexpr float kCranePost[2] = {300, 200};
inline constexpr float kDoorPostY = 740;
inline constexpr float kDoorSpeed = 2;

// The arena's scene, settings and hero script and the archives and scripts
// of its actors below folder; false on the first failure.
bool writeArenaMedia(const std::string& folder);

}  // namespace demo
