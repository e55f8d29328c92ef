#pragma once
// The talking head (eSpeaking): a gadget that makes its actor speak a line of a
// sound gadget: "say"/"sayVoice" take an eSnd and send it "play" (not with
// sound off). It opens the jaw with the loudness of the voice, read from the
// speech sample's peak envelope, two entries per tick; a sample without an
// envelope (a line loaded without data) counts as none: "NO SAMPLE " and
// "finishSpeaking" at the next update. The loudness glides 0.09 a tick toward
// 0, 0.7 or 1 (peaks below 512, below 10000, above; 0 over the last 10
// entries); the head swings at random every tempo ticks from three numbers of
// the shared generator. Up to two bones turn through the extra-rotation
// controllers attachExtraRotCtrl (anim/ExtraCtrl, shared with eLookAtCtrl)
// gives them, bone 1's binary angle truncated before its scale, bone 2's after.
// It can fit a letter-by-letter writer's letter time to the voice. The actor
// hears "finishSpeaking" when the speech has ended; "stop" rests the bones at
// once and announces "finishSpeaking" (and "speakingFinish" to the writer of
// "setTextWriterEx") after 5 ticks. Times are in ticks of 1/30 s. Main thread
// only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "jix/Gadget.h"

class eExtraRotMultiCtrl;
class eSample;
class eSnd;
class eTextWriterEx;

class eSpeaking : public Gadget {
  E_DECLARE_CLASS(eSpeaking);

 public:
  // Ticks between "stop" and the "finishSpeaking" it leads to.
  static constexpr float kStopDelay = 5;

  // "say", "sayVoice", "setTextWriterEx", "stop", the status and the event,
  // then the properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eSpeaking();
  ~eSpeaking() override;

  // Finds the named bones in the actor's subtree (fatal when a named one is
  // missing) and gives each an extra-rotation controller.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  // Silent, the writer forgotten, the bones at rest with blend 1.
  void restart() override;

  void say(eSnd* sound);
  void stop();

  // The rotation of bone 1 and bone 2 for a head value (degrees times the
  // loudness), in binary angle units. Bone 1's product truncates twice.
  int32_t bone1Angle(float value) const;
  int32_t bone2Angle(float value) const;

  // Script properties, at their declared defaults.
  float _tempo = 5;
  float _bone1MinAngle = -10, _bone1MaxAngle = 90;  // accepted, not used
  float _bone2MinAngle = -10, _bone2MaxAngle = 90;  // accepted, not used
  float _bone1AxisX = 0, _bone1AxisY = 0, _bone1AxisZ = 1;
  float _bone2AxisX = 0, _bone2AxisY = 0, _bone2AxisZ = 1;
  float _bone1Offset = -10, _bone1Scale = 1;
  float _bone2Offset = 0, _bone2Scale = -1;
  float _speakAngle = 30;
  eString _bone1Name, _bone2Name;
  float _scale = 1;                        // accepted, not used
  bool _disableTextWriterControl = false;  // accepted, not used

  eRef<eExtraRotMultiCtrl> _boneCtrl[2];
  eRef<eSnd> _sound;
  eRef<eSample> _sample;
  float _position = 0;  // envelope entries read
  float _loudness = 0;  // smoothed mouth opening, 0 .. 1
  float _headAngle = 0;
  float _headTimer = 0;
  float _stopDelay = 0;
  bool _speaking = false;
  bool _noSample = false;
  eRef<eTextWriterEx> _writer;

 private:
  void finishSpeaking();
  void restBones();
  void turnBones(float value);
};
