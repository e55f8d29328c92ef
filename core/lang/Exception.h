#pragma once
// Survivable failures (a missing file above all), thrown and caught by value
// or reference. Not registered: they answer eObject's class record.
//
// eException and eFileNotFoundException.
#include <cerrno>

#include "core/lang/Object.h"
#include "core/lang/String.h"

class eException : public eObject {
 public:
  virtual eString message() const = 0;
  // The system error (an errno value) behind this failure, 0 for none: what
  // a fatal error reporting the failure names as its cause.
  virtual int cause() const { return 0; }
};

class eFileNotFoundException : public eException {
 public:
  // Copies share the name's block.
  explicit eFileNotFoundException(const eString& fileName, int cause = ENOENT)
      : _fileName(fileName), _cause(cause) {}

  // "File not found: " and the file name.
  eString message() const override;
  int cause() const override { return _cause; }

  eString _fileName;
  int _cause;
};
