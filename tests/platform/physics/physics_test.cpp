// Bodies, the kinematic switch, trigger contacts and casts on small scenes built in code.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace cl {
namespace {

// Writes every trigger event its object hears as "enter:OTHER" or "exit:OTHER".
class TriggerProbe : public Behaviour {
    CL_COMPONENT(TriggerProbe)
public:
    // Null until listen() or a test sets it, and note() drops what it hears before then. The probe
    // only borrows the vector.
    std::vector<std::string>* journal = nullptr;

protected:
    void onTriggerEnter(SceneObject other) override { note("enter:" + other.name()); }
    void onTriggerExit(SceneObject other) override { note("exit:" + other.name()); }

private:
    void note(const std::string& e) {
        // The hearer's own name comes first, so "Gate enter:Ball" means that Gate heard Ball come
        // in.
        if (journal) journal->push_back(object().name() + " " + e);
    }
};

// Gives each test an empty world of its own. A box without body() is static scenery, and with
// body() it moves. All probes added through listen() share one journal, so it also records the
// order in which the two sides of a contact heard of it.
struct PhysicsScene : ::testing::Test {
    // Has to stay the first member: members are initialised in the order they are declared, and
    // both world and driver are built from the engine.
    Engine engine;
    PhysicsWorld& world = installPhysics(engine);
    HeadlessDriver driver{engine};
    std::vector<std::string> journal;

    // The size is the full edge length and the position is the centre, so a box 1 high at y = 0.5
    // has its top at y = 1.
    SceneObject box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger = false,
                    SceneObject parent = {}) {
        SceneObject o = engine.createObject(name, parent);
        o.setPosition(pos);
        auto* c = o.addComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    RigidBody* body(SceneObject o, float mass = 1.0f) {
        auto* rb = o.addComponent<RigidBody>();
        rb->mass = mass;
        return rb;
    }
    void listen(SceneObject o) { o.addComponent<TriggerProbe>()->journal = &journal; }
    // The centre lies half the thickness below zero, which puts the surface at y = 0. A box
    // standing on it therefore has its centre at half its height.
    SceneObject ground() { return box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }
};

TEST_F(PhysicsScene, ABodyFallingOntoABoxComesToRest) {
    box("Table", {0, 0.5f, 0}, {4, 1, 4});
    // Half the crate's height above the table top gives the resting height, 1 + 0.5 = 1.5. The
    // offset of 0.3 in x shows that landing does not push it sideways.
    SceneObject crate = box("Crate", {0.3f, 5, 0}, {1, 1, 1});
    RigidBody* rb = body(crate, 20);
    driver.runFor(4.0);
    EXPECT_NEAR(crate.position().y, 1.5f, 0.05f) << "resting on the table's top at y = 1";
    EXPECT_NEAR(crate.position().x, 0.3f, 0.05f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
}

TEST_F(PhysicsScene, TheGameMovesABodyBySettingItsPoseAndKeepsItsVelocity) {
    SceneObject puck = box("Puck", {0, 10, 0}, {1, 1, 1});
    RigidBody* rb = body(puck);
    // Without gravity the set velocity is the only thing that moves the puck, so its path can be
    // predicted exactly.
    rb->useGravity = false;
    rb->setVelocity({1, 0, 0});
    // Sixty steps are one second, so 1 m/s gives 1 m.
    driver.step(60);
    EXPECT_NEAR(puck.position().x, 1.0f, 0.02f);
    puck.setPosition({50, 10, 0});
    driver.step(60);
    EXPECT_NEAR(puck.position().x, 51.0f, 0.02f) << "teleported, then carried on at 1 m/s";
}

TEST_F(PhysicsScene, TheKinematicSwitchHoldsAMovingBusAndReleasesItWithoutAJump) {
    ground();
    // The bus is 3.2 high, so a centre at y = 1.6 puts its underside on the ground from the start.
    SceneObject bus = box("Bus", {0, 1.6f, 0}, {2.5f, 3.2f, 12});
    RigidBody* rb = body(bus, 12000);
    driver.step(30);
    rb->setVelocity({0, 0, 10});
    driver.step(30);
    // Half a second at 10 m/s is 5 m at most. The lower bound leaves room for what the ground
    // takes away, and makes sure that the bus really is moving when it is switched.
    ASSERT_GT(bus.position().z, 3.0f);

    rb->setKinematic(true);
    glm::vec3 held = bus.position();
    driver.step(120);
    // Compared exactly, not with a tolerance: a held body may not drift at all in these two
    // seconds.
    EXPECT_EQ(bus.position(), held) << "held where it was";
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));

    // The game may move a held bus (snap into a bay); it stays where it is put.
    bus.setPosition(held + glm::vec3(0.1f, 0.1f, 0.1f));
    driver.step(10);
    EXPECT_EQ(bus.position(), held + glm::vec3(0.1f, 0.1f, 0.1f));

    rb->setKinematic(false);
    // Taken after the switch and before the step, so that a jump in the first free step shows.
    // Falling from rest for 1/60 s covers about 0.003 m, while the old 10 m/s would cover about
    // 0.17 m.
    glm::vec3 before = bus.position();
    driver.step(1);
    EXPECT_LT(glm::length(bus.position() - before), 0.01f) << "released from rest";
    driver.step(120);
    // The bus was put 0.1 above its resting height while held, and drops back by that much. Its z
    // keeps the 0.1 it was moved by.
    EXPECT_NEAR(bus.position().y, 1.6f, 0.05f) << "settles on the ground again";
    EXPECT_NEAR(bus.position().z, before.z, 0.05f) << "no velocity carried over the hold";
}

TEST_F(PhysicsScene, ATriggerFiresEnterAndExitOnceEachAsABodyPassesThrough) {
    // The gate spans z = 9.5 to 10.5. The ball of radius 0.5 touches it at z = 9 after 1.8 s and
    // is clear at z = 11 after 2.2 s, so a run of 4 s holds both events.
    SceneObject gate = box("Gate", {0, 0, 10}, {4, 4, 1}, true);
    listen(gate);
    SceneObject ball = engine.createObject("Ball");
    ball.addComponent<SphereCollider>()->radius = 0.5f;
    RigidBody* rb = body(ball);
    rb->useGravity = false;
    rb->setVelocity({0, 0, 5});
    listen(ball);
    driver.runFor(4.0);
    // Both sides hear it, the one that joined the world first first.
    EXPECT_EQ(journal, (std::vector<std::string>{"Gate enter:Ball", "Ball enter:Gate", "Gate exit:Ball",
                                                 "Ball exit:Gate"}));
    EXPECT_NEAR(ball.position().z, 20.0f, 0.1f) << "a trigger never pushes";
}

// Switched off before the body arrives, or while it is inside: no event after the switch.
TEST_F(PhysicsScene, ATriggerSwitchedOffReportsNothingMore) {
    struct Case {
        const char* name;
        // The ball moves at 5 m/s and the gate spans z = 9 to 11. After 0.1 s the ball is at 0.5,
        // well short of it, and after 2.1 s it is at 10.5, inside.
        double offAfter;  // seconds
        // True hides the whole object, false disables just its collider.
        bool hideObject;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"disabled before", 0.1, false, {}},
        {"hidden before", 0.1, true, {}},
        {"disabled inside", 2.1, false, {"Gate enter:Ball"}},
        {"hidden inside", 2.1, true, {"Gate enter:Ball"}},
    };
    for (const Case& c : cases) {
        // Each case builds its own engine, so the clock, the ball and the journal start afresh and
        // nothing is left over from the case before.
        Engine e;
        installPhysics(e);
        HeadlessDriver d(e);
        std::vector<std::string> j;
        SceneObject gate = e.createObject("Gate");
        gate.setPosition({0, 0, 10});
        auto* trig = gate.addComponent<BoxCollider>();
        trig->size = {4, 4, 2};
        trig->isTrigger = true;
        // The gate alone listens, so the expected lists hold no lines from the ball.
        gate.addComponent<TriggerProbe>()->journal = &j;
        SceneObject ball = e.createObject("Ball");
        ball.addComponent<SphereCollider>();
        auto* rb = ball.addComponent<RigidBody>();
        rb->useGravity = false;
        rb->setVelocity({0, 0, 5});
        d.runFor(c.offAfter);
        if (c.hideObject) {
            gate.hide();
            // Keeps the listener itself enabled, so that an empty journal is due to the hidden
            // trigger and not to a probe that is switched off.
            gate.getComponent<TriggerProbe>()->setEnabled(true);
        } else {
            trig->setEnabled(false);
        }
        // Takes the ball to z = 20.5 or beyond, far past the gate, before the gate is shown again.
        d.runFor(4.0);
        if (c.hideObject) gate.show();  // shown again beyond the ball: still nothing
        d.runFor(0.5);
        EXPECT_EQ(j, c.expected) << c.name;
    }
}

TEST_F(PhysicsScene, ContactsGoToTheBodysObjectWhateverChildCarriesTheCollider) {
    SceneObject stop = box("Stop", {0, 0, 10}, {4, 4, 1}, true);
    listen(stop);
    // This object carries the body but no collider. Its shapes all sit on the children, yet the
    // journal has to name Bus and not Hull, Nose or Volume.
    SceneObject bus = engine.createObject("Bus");
    RigidBody* rb = body(bus, 100);
    rb->useGravity = false;
    box("Hull", {0, 0, 0}, {2, 2, 6}, false, bus);
    // The nose reaches 4 ahead of the bus's centre and the hull 3 behind it. At 4 m/s the nose
    // meets the stop's face at z = 9.5 when the bus is at 5.5, and the run of 6 s ends at 24, with
    // every part through.
    box("Nose", {0, 0, 3.5f}, {1, 1, 1}, false, bus);
    box("Volume", {0, 0, 0}, {2.5f, 2.5f, 7}, true, bus);  // the bus's own trigger volume
    listen(bus);
    rb->setVelocity({0, 0, 4});
    driver.runFor(6.0);
    // Three colliders of one body make one contact; the body's own trigger never meets its hull.
    EXPECT_EQ(journal, (std::vector<std::string>{"Stop enter:Bus", "Bus enter:Stop", "Stop exit:Bus",
                                                 "Bus exit:Stop"}));
}

TEST_F(PhysicsScene, TheKinematicSwitchInsideATriggerFiresNothing) {
    ground();
    // Reaches from z = -7 to 7, so the bus, 12 long, stands wholly inside from the first step and
    // never crosses an edge.
    SceneObject stop = box("Stop", {0, 1.5f, 0}, {6, 3, 14}, true);
    listen(stop);
    SceneObject bus = box("Bus", {0, 1.6f, 0}, {2.5f, 3.2f, 12});
    RigidBody* rb = body(bus, 12000);
    driver.step(10);
    // One line and not two, because the bus has no probe here.
    ASSERT_EQ(journal, (std::vector<std::string>{"Stop enter:Bus"}));
    for (int i = 0; i < 3; ++i) {
        rb->setKinematic(true);
        // Stepping after each switch gives a false exit or a second enter the time to be reported.
        driver.step(5);
        rb->setKinematic(false);
        driver.step(5);
    }
    EXPECT_EQ(journal.size(), 1u) << "held and released in the stop: still one contact";
}

TEST_F(PhysicsScene, DestroyingEitherSideInsideATriggerEndsTheContactSafely) {
    for (bool destroyTrigger : {false, true}) {
        journal.clear();
        SceneObject zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
        listen(zone);
        SceneObject car = box("Car", {0, 0, 0}, {1, 1, 2});
        // There is no ground in this scene; with gravity the car would fall out of the zone.
        body(car)->useGravity = false;
        listen(car);
        driver.step(3);
        ASSERT_EQ(journal.size(), 2u);
        // After this the journal must stay at its two enter lines: the survivor hears no exit
        // either.
        engine.destroy(destroyTrigger ? zone : car);
        driver.step(5);
        EXPECT_EQ(journal.size(), 2u) << "no exit from a destroyed side";
        EXPECT_EQ(world.stats().contacts, 0);
        // Clears away the survivor as well. Both rounds share the fixture's engine, and a leftover
        // zone or car would add contacts to the next one.
        engine.destroy(destroyTrigger ? car : zone);
        driver.step(1);
    }
}

TEST_F(PhysicsScene, ALineCastReportsTheNearestHit) {
    // The boxes are 2 deep, so their near faces are at z = 19 for Far, 9 for Near, 4 for Zone and
    // 14 for Crate. Far is made before Near, so returning the first one made would fail.
    box("Far", {0, 0, 20}, {2, 2, 2});
    box("Near", {0, 0, 10}, {2, 2, 2});
    box("Zone", {0, 0, 5}, {2, 2, 2}, true);
    SceneObject crate = box("Crate", {0, 0, 15}, {2, 2, 2});
    body(crate)->useGravity = false;
    driver.step(1);

    auto hit = world.linecast({0, 0, 0}, {0, 0, 30});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.name(), "Near");
    EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 9.0f, 1e-3f);
    // The normal points back towards the start of the ray.
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    EXPECT_FALSE(hit->body.alive()) << "static scenery has no body";

    QueryFilter withTriggers;
    withTriggers.hitTriggers = true;
    auto trig = world.linecast({0, 0, 0}, {0, 0, 30}, withTriggers);
    ASSERT_TRUE(trig);
    // Zone's face at z = 4 lies before Near's, but counts only once the filter lets triggers in.
    EXPECT_EQ(trig->object.name(), "Zone");

    // Starts in the gap between Near, which ends at z = 11, and Crate, whose face is at 14: hence
    // the distance of 2.
    auto fromInside = world.raycast({0, 0, 12}, {0, 0, 1}, 100);
    ASSERT_TRUE(fromInside);
    EXPECT_EQ(fromInside->object.name(), "Crate");
    EXPECT_EQ(fromInside->body, crate);
    EXPECT_NEAR(fromInside->distance, 2.0f, 1e-3f);

    // With the crate's body passed over, the same ray goes on to the next solid face, Far's at z =
    // 19.
    auto ignoring = world.raycast({0, 0, 12}, {0, 0, 1}, 100, {.ignoreBody = crate});
    ASSERT_TRUE(ignoring);
    EXPECT_EQ(ignoring->object.name(), "Far");

    // The line does cross Zone, but that is a trigger and the default filter leaves it out. Near
    // begins at z = 9, beyond the end.
    EXPECT_FALSE(world.linecast({0, 0, 0}, {0, 0, 8})) << "too short to reach anything solid";
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}, 10)) << "no direction";
}

// Parallel rays (a car's look ahead from the middle and both corners of its bumper): the nearest
// solid hit of any of them, each ray found as a single raycast finds it.
TEST_F(PhysicsScene, TheNearestHitOfParallelRaysIsTheNearestOfAnyOfThem) {
    // Near faces, which are also the distances from z = 0: wall 19.5, post 7.5, zone 3.5, crate
    // 5.5. The post covers x = 1.5 to 2.5 and the crate -2.5 to -1.5, so the middle ray misses
    // both.
    box("Wall", {0, 0, 20}, {10, 4, 1});
    box("Post", {2, 0, 8}, {1, 4, 1});
    box("Zone", {0, 0, 4}, {10, 4, 1}, true);
    SceneObject crate = box("Crate", {-2, 0, 6}, {1, 4, 1});
    body(crate)->useGravity = false;
    driver.step(1);

    const glm::vec3 dir{0, 0, 1};
    struct Case {
        const char* what;
        std::vector<glm::vec3> origins;
        QueryFilter filter;
        // Empty when no ray may hit anything within the reach of 25.
        std::optional<float> nearest;
    };
    const std::vector<Case> cases = {
        {"the middle ray alone reaches the wall", {{0, 0, 0}}, {}, 19.5f},
        {"a corner ray finds the post first", {{0, 0, 0}, {2, 0, 0}}, {}, 7.5f},
        {"the other corner's crate nearer still", {{0, 0, 0}, {2, 0, 0}, {-2, 0, 0}}, {}, 5.5f},
        {"the caster's own body is passed", {{0, 0, 0}, {-2, 0, 0}}, {.ignoreBody = crate}, 19.5f},
        {"a trigger only when asked", {{0, 0, 0}, {2, 0, 0}}, {.hitTriggers = true}, 3.5f},
        {"nothing within reach", {{30, 0, 0}, {-30, 0, 0}}, {}, std::nullopt},
        {"no rays", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<float> got = world.nearestRayHit(c.origins, dir, 25.0f, c.filter);
        ASSERT_EQ(got.has_value(), c.nearest.has_value()) << c.what;
        if (!got) continue;
        EXPECT_NEAR(*got, *c.nearest, 1e-3f) << c.what;
        // A start larger than any possible hit. The loop below is reached only when something was
        // hit, so it is always replaced.
        float single = 1e9f;
        for (glm::vec3 o : c.origins)
            if (auto hit = world.raycast(o, dir, 25.0f, c.filter)) single = std::min(single, hit->distance);
        // Exact equality is meant: the grouped query must give the very number that the single
        // casts give.
        EXPECT_EQ(*got, single) << c.what << ": the same as one raycast at a time";
    }
    EXPECT_FALSE(world.nearestRayHit(cases[0].origins, glm::vec3(0), 25.0f)) << "no direction";
}

// Scenery follows every move on its way to the root, back to where it first stood included: a
// ray along x finds the kerb's near face after each step.
TEST_F(PhysicsScene, SceneryFollowsItsParentsMovesAndNewParents) {
    SceneObject lot = engine.createObject("Lot");
    SceneObject row = engine.createObject("Row", lot);
    // The kerb stands 5 along x from its row, and the row and lot both start at the origin. Each
    // expected x below follows from this offset.
    SceneObject kerb = box("Kerb", {5, 0, 0}, {1, 1, 1}, false, row);
    SceneObject other = engine.createObject("Other");
    other.setPosition({30, 0, 0});
    // A half turn about the vertical axis takes the kerb's offset of 5 to -5.
    const glm::quat turned = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    struct Move {
        const char* what;
        std::function<void()> apply;
        float kerbX;
    };
    // The moves build on one another, so their order matters. With the lot at 10 the kerb is at 10
    // + 5 = 15; turning the row makes that 10 - 5 = 5; taking the lot back to 0 leaves -5. A new
    // parent at 30 gives 30 + 5 = 35, as setParent with false keeps the local offset.
    const Move moves[] = {
        {"as built", [] {}, 5},
        {"the lot moved", [&] { lot.setPosition({10, 0, 0}); }, 15},
        {"the row turned", [&] { row.setRotation(turned); }, 5},
        {"the lot back", [&] { lot.setPosition({0, 0, 0}); }, -5},
        {"the row back: all as first built", [&] { row.setRotation(glm::quat(1, 0, 0, 0)); }, 5},
        {"under another parent", [&] { kerb.setParent(other, false); }, 35},
        {"that parent moved", [&] { other.setPosition({20, 0, 0}); }, 25},
        {"back under the row", [&] { kerb.setParent(row, false); }, 5},
    };
    for (const Move& m : moves) {
        m.apply();
        driver.step(1);
        // Runs from x = -50 to 50, which covers every place the kerb takes. The face it meets is
        // half the kerb's width before the centre.
        auto hit = world.raycast({-50, 0, 0}, {1, 0, 0}, 100);
        ASSERT_TRUE(hit) << m.what;
        EXPECT_EQ(hit->object, kerb) << m.what;
        EXPECT_NEAR(hit->point.x, m.kerbX - 0.5f, 1e-3f) << m.what;
    }
}

TEST_F(PhysicsScene, ARayNamesTheChildColliderOfABodyThatItHit) {
    SceneObject bus = engine.createObject("Bus");
    body(bus)->useGravity = false;
    box("Hull", {0, 0, 0}, {2, 2, 6}, false, bus);
    // Covers x = 1.5 to 2.5, outside the hull's side at 1, so a ray coming from +x meets the
    // mirror first. The hit then names the child as its object and Bus as its body.
    box("Mirror", {2, 0, 0}, {1, 1, 1}, false, bus);
    driver.step(1);
    auto hit = world.raycast({10, 0, 0}, {-1, 0, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.name(), "Mirror");
    EXPECT_EQ(hit->body, bus);
}

TEST_F(PhysicsScene, TerrainAndMeshCollidersCarryBodiesAndStopRays) {
    SceneObject hill = engine.createObject("Hill");
    // The object's position is the corner of the terrain, not its middle. Three samples 10 apart
    // span 20, so starting at -10 puts the middle sample at the world's origin.
    hill.setPosition({-10, 0, -10});
    auto* t = hill.addComponent<TerrainCollider>();
    t->samplesX = 3;
    t->samplesZ = 3;
    t->cellSize = {10, 10};
    t->heights = {0, 0, 0, 0, 2, 0, 0, 0, 0};  // a bump of 2 m in the middle, at (0, 0)
    EXPECT_NEAR(t->heightAt(0, 0), 2.0f, 1e-5f);
    // Halfway between the samples of 0 and 2, so the height is interpolated to 1. The arguments
    // are world coordinates.
    EXPECT_NEAR(t->heightAt(-5, 0), 1.0f, 1e-5f);

    SceneObject ramp = engine.createObject("Ramp");
    ramp.setPosition({100, 0, 0});
    auto* m = ramp.addComponent<MeshCollider>();
    m->vertices = {{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}};
    // Both triangles are wound so that their normals point up, towards the ray that comes down on
    // them. Reversing the order of the indices would turn the faces over.
    m->triangles = {0, 2, 1, 0, 3, 2};

    SceneObject ball = engine.createObject("Ball");
    ball.setPosition({0, 6, 0});
    ball.addComponent<SphereCollider>()->radius = 0.5f;
    body(ball, 5);
    driver.step(1);

    // The ball hangs in the path of this ray, between its start and the hill, and has to be passed
    // over.
    auto down = world.raycast({0, 10, 0}, {0, -1, 0}, 20, {.ignoreBody = ball});
    ASSERT_TRUE(down);
    EXPECT_EQ(down->object, hill);
    EXPECT_NEAR(down->point.y, 2.0f, 0.01f);
    // The point is (1, 1) from the ramp's centre, on the diagonal that the two triangles share, so
    // a gap along the seam would let the ray through.
    auto onRamp = world.raycast({101, 10, 1}, {0, -1, 0}, 20);
    ASSERT_TRUE(onRamp);
    EXPECT_EQ(onRamp->object, ramp);
    EXPECT_NEAR(onRamp->point.y, 1.0f, 1e-3f);

    driver.runFor(1.5);
    // The bump's height of 2 plus the ball's radius of 0.5.
    EXPECT_NEAR(ball.position().y, 2.5f, 0.2f) << "on the top of the bump";
}

TEST_F(PhysicsScene, BadColliderDataIsLoggedAndLeftOut) {
    SceneObject a = engine.createObject("BadMesh");
    auto* m = a.addComponent<MeshCollider>();
    m->vertices = {{0, 0, 0}, {1, 0, 0}};
    // Index 7 points past the two vertices.
    m->triangles = {0, 1, 7};
    SceneObject b = engine.createObject("BadTerrain");
    auto* t = b.addComponent<TerrainCollider>();
    // Two heights cannot fill a grid four samples wide, whatever its other side is.
    t->samplesX = 4;
    t->heights = {1, 2};
    driver.step(2);
    EXPECT_EQ(world.stats().staticColliders, 0);
    // Passes through the middle of the bad mesh's only valid edge, and still nothing may be hit.
    EXPECT_FALSE(world.raycast({0.5f, 5, 0}, {0, -1, 0}, 10));
}

TEST(PhysicsTypes, EveryComponentRegistersItsDesignerFields) {
    TypeRegistry r;
    registerPhysicsTypes(r);
    // Lists fields that must exist under these exact names. A type may have more than are listed;
    // extra ones do not fail the test.
    struct Expect {
        const char* type;
        std::vector<const char*> fields;
    };
    const std::vector<Expect> table = {
        {"RigidBody", {"mass", "isKinematic", "useGravity", "drag", "centerOfMass", "freezeRotation"}},
        {"BoxCollider", {"isTrigger", "center", "size", "friction"}},
        {"SphereCollider", {"isTrigger", "radius"}},
        {"CapsuleCollider", {"radius", "height", "direction"}},
        {"MeshCollider", {"mesh", "vertices", "triangles"}},
        {"TerrainCollider", {"samplesX", "samplesZ", "cellSize", "heights"}},
    };
    for (const Expect& e : table) {
        const TypeInfo* info = r.find(e.type);
        // Has to stop the test, because the next line reads through the pointer.
        ASSERT_NE(info, nullptr) << e.type;
        for (const char* f : e.fields) EXPECT_NE(info->field(f), nullptr) << e.type << "." << f;
    }
    // The result of find is used unchecked here: had RigidBody been missing, the loop above would
    // already have ended the test.
    EXPECT_NE(r.find("RigidBody")->op("SetKinematic"), nullptr);
}

}  // namespace
}  // namespace cl
