// Touch sensors: contact messages from the subtree fire the table of their
// name; everything else is the group's.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/death_output.h"
#include "collision/TouchSensor.h"
#include "core/lang/Cloner.h"
#include "core/lang/Values.h"
#include "tests/collision/collision_fixture.h"
#include "tests/scene/geometry_fixtures.h"
#include "tests/support/archive_bytes.h"

namespace {


// Fixture: a sensor under the listener up holds the group mesh, and each of its action tables has
// one action aimed at the listener ear; the node toucher sits apart in the scene and sends contact
// messages to the mesh.
class TouchSensorTest : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    ear = new Listener(eString("ear"), scene);
    // Not the ear: an action holding the sensor's parent would close a cycle.
    up = new Listener(eString("up"), scene);
    sensor = new eTouchSensor;
    sensor->setName(eString("sensor"));
    // Attached under up so that messages the sensor passes on have a parent to reach, which the
    // disabled case reads from up's log.
    up->attachChild(sensor, -1);
    mesh = new eGroup(eString("mesh"), sensor);
    toucher = new eNode(eString("toucher"), scene);
    // The message is "heard " plus the table's name, so the ear's log shows which table fired; the
    // last argument is false here and true in the reset test.
    for (int32_t i = 0; i < eTouchSensor::kTableCount; ++i)
      sensor->_tables[i].add(ear, eString("heard ") + eTouchSensor::kTableNames[i], nullptr, 0, false);
  }

  // The message as the broad phase sends it: to the mesh, from the toucher.
  void touchMesh(const char* name) {
    eRef<eRefMsg> m = new eRefMsg(eString(name), toucher);
    toucher->send(mesh, m);
  }

  // Joins the ear's log with a space after each line and clears it, so each check sees only what
  // came since the last one; an empty log gives "".
  std::string heard() {
    std::string text;
    for (const std::string& line : ear->heard) text += line + " ";
    ear->heard.clear();
    return text;
  }

  Listener* ear = nullptr;
  Listener* up = nullptr;
  eTouchSensor* sensor = nullptr;
  eNode* mesh = nullptr;
  eNode* toucher = nullptr;
};

TEST_F(TouchSensorTest, EachContactMessageFiresItsOwnTableOnce) {
  for (const char* name : eTouchSensor::kTableNames) {
    touchMesh(name);
    // A single expected line means each contact name fires exactly one table.
    EXPECT_EQ(heard(), std::string("heard ") + name + ":<unknown>:sensor ") << "one table, the sensor as sender";
  }
}

TEST_F(TouchSensorTest, OtherMessagesAndEveryMessageWhileDisabledAreTheGroups) {
  // Disabled, even a contact message skips every table and ends up in up's log with toucher in
  // both sender fields.
  sensor->_enabled = 0;
  touchMesh("touch");
  EXPECT_EQ(heard(), "");
  ASSERT_EQ(up->heard.size(), 1u);
  EXPECT_EQ(up->heard[0], "touch:toucher:toucher") << "passed on up to the sensor's parent";
  sensor->_enabled = 1;
  // Enabled again, a message that is not a contact name is handled as the group's: it detaches the
  // child named "mesh", returns 1 and fires no table.
  eRef<eRefMsg> detach = new eRefMsg(eString("findAndDetachChild"), new eString2(eString("mesh")));
  EXPECT_EQ(sensor->handleMessage(detach), 1);
  EXPECT_EQ(sensor->childCount(), 0);
  EXPECT_EQ(heard(), "");
}

TEST_F(TouchSensorTest, AResetEnablesTheOnceActionsOfAllFourTables) {
  for (eActionTable& table : sensor->_tables) {
    table._actions.clear();
    // Each table now holds a single action whose last argument is true.
    table.add(ear, eString("once"), nullptr, 0, true);
  }
  for (int round = 0; round < 2; ++round) {
    for (const char* name : eTouchSensor::kTableNames) touchMesh(name);
    // Sending every name twice still yields only four lines: each such action fires once.
    for (const char* name : eTouchSensor::kTableNames) touchMesh(name);
    EXPECT_EQ(heard(), "once:<unknown>:sensor once:<unknown>:sensor once:<unknown>:sensor once:<unknown>:sensor ") << round;
    // After reset the second round hears the same four lines, so reset re-arms the actions of all
    // four tables.
    sensor->reset(nullptr);
  }
}

TEST_F(TouchSensorTest, CopiesCarryTheirTables) {
  // A copied action copies its target too: name the target instead.
  for (eActionTable& table : sensor->_tables) table._actions[0]._target = nullptr;
  eCloner cloner(1);
  eRef<eTouchSensor> copy = cloner.cloneAs(sensor);
  // The copy brings the sensor's child mesh along.
  ASSERT_EQ(copy->childCount(), 1);
  for (int32_t i = 0; i < eTouchSensor::kTableCount; ++i) {
    ASSERT_EQ(copy->_tables[i]._actions.count, 1);
    EXPECT_EQ(copy->_tables[i]._actions[0]._message, sensor->_tables[i]._actions[0]._message);
  }
}

// The stored table count is the int32 in front of the tables; with tables 3
// and 4 empty their records are the last eight bytes.
class TouchSensorArchiveTest : public TouchSensorTest {
 protected:
  void SetUp() override {
    TouchSensorTest::SetUp();
    // keep holds its own reference to the sensor, taken before up lets go of it.
    keep = sensor;
    up->detachChild(sensor);
    sensor->detachChild(mesh);
    eRef<eTouchSensor> empty = new eTouchSensor;
    empty->setName(eString("sensor"));
    // The empty sensor's archive ends with the count and four empty table records of 4 bytes each,
    // 5 * 4 = 20 bytes; the bytes before the count depend only on the name, so the offset also
    // holds for the filled sensor.
    countAt = saved(empty).size() - 5 * 4;
    // Targets by name, so the record holds nothing but the sensor.
    for (int32_t i = 0; i < eTouchSensor::kTableCount; ++i) {
      sensor->_tables[i]._actions.clear();
      // Tables 2 and 3 stay empty so that their records are the archive's last eight bytes.
      if (i >= 2) continue;
      sensor->_tables[i].add(nullptr, eString(eTouchSensor::kTableNames[i]), nullptr, 0, false);
      sensor->_tables[i]._actions[0]._targetName = "door";
    }
  }
  // Drops the last eight bytes, keeps what follows the old 4-byte count, cuts the archive at
  // countAt, writes the new count and puts the rest back: the count changes and the two empty
  // records go.
  ArchiveBytes withCount(int32_t count) {
    ArchiveBytes bytes = saved(sensor);
    bytes.resize(bytes.size() - 8);
    ArchiveBytes tail(bytes.begin() + std::ptrdiff_t(countAt) + 4, bytes.end());
    bytes.resize(countAt);
    putInt(bytes, uint32_t(count));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  }
  size_t countAt = 0;
  eRef<eTouchSensor> keep;
};

TEST_F(TouchSensorArchiveTest, TablesPastTheStoredCountStayEmpty) {
  for (const int32_t count : {4, 2}) {
    SCOPED_TRACE(count);
    // Count 4 loads the archive as saved, count 2 the shortened one; either way tables 0 and 1 get
    // their action back and tables 2 and 3 load empty.
    ArchiveBytes bytes = count == 4 ? saved(sensor) : withCount(2);
    eRef<eTouchSensor> copy = loadedRef<eTouchSensor>(bytes);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->_enabled, 1);
    for (int32_t i = 0; i < 2; ++i) {
      ASSERT_EQ(copy->_tables[i]._actions.count, 1);
      EXPECT_EQ(copy->_tables[i]._actions[0]._message, sensor->_tables[i]._actions[0]._message);
    }
    EXPECT_EQ(copy->_tables[2]._actions.count, 0);
    EXPECT_EQ(copy->_tables[3]._actions.count, 0);
  }
}

using TouchSensorArchiveDeathTest = TouchSensorArchiveTest;

TEST_F(TouchSensorArchiveDeathTest, ACountOutsideZeroToFourIsFatal) {
  // Both 5 and -1 lie outside 0..4; loading must exit with code 1 and an error that names the
  // sensor and the stored count.
  for (const int32_t count : {5, -1}) {
    ArchiveBytes bytes = withCount(count);
    EXPECT_EXIT(
        {
          prepareToDie();
          loaded(bytes);
        },
        ::testing::ExitedWithCode(1),
        "Error\\[TouchSensor.cpp\\([0-9]+\\)\\]: <memory image>: touch sensor \"sensor\" stores " +
            std::to_string(count) + " action tables\\.\n");
  }
}

}  // namespace
