#pragma once
// Survivable failures (a missing file above all), thrown and caught by value
// or reference. Not registered: they answer eObject's class record.
#include "core/lang/Object.h"
#include "core/lang/String.h"

class eException : public eObject {
 public:
  virtual eString message() const = 0;
};

class eFileNotFoundException : public eException {
 public:
  // Copies share the name's block.
  explicit eFileNotFoundException(const eString& fileName) : _fileName(fileName) {}

  // "File not found: " and the file name.
  eString message() const override;

  eString _fileName;
};
