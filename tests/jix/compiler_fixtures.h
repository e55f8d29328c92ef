#pragma once
// Helpers of the compiler's tests: inline scripts compiled, compile errors
// matched by their exact message, and a test gadget class ("Lever") that only
// child processes register.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/lang/Ref.h"
#include "jix/Gadget.h"
#include "jix/Namespace.h"

class eGroup;
class eNode;

// Declares one of every kind the grammar types: under its instance name the
// properties speed (float 1.5), count (int 2), on (bool), label (text),
// partner (a Float gadget), door (an eGroup node) and the text key note;
// constants FAST (int 3) and HALF (float 0.5); the message m without and
// with a number, aim with an eGroup node, push with a triple or a pair,
// pick with a Float gadget or a text; the status isDown; the event pulled.
class Lever : public Gadget {
  E_DECLARE_CLASS(Lever);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  float _speed = 1.5f;
  int32_t _count = 2;
  bool _on = false;
  eString _label;
  Gadget* _partner = nullptr;
  eNode* _door = nullptr;
};

// Compiles an inline source ("?" and the text).
eRef<Namespace> compileText(const std::string& text);

// The fatal message a compile error ends in, as a pattern: "ParserError: ",
// the message, then the token's line ending in its text, or "no token".
std::string compileErrorPattern(const std::string& message, const char* token);
// The pattern with every regular-expression character taken literally.
std::string literalPattern(const std::string& text);

// Runs check in a child process in which Lever is registered; an empty
// answer is success, anything else is reported as the failure.
void inChild(const std::function<std::string()>& check);
