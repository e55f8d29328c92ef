#pragma once
// wxWidgets exists only while one of these lives: a plain application object,
// entry start with the single argument "." (which makes the stock lists); at
// the end the application's exit handler and the clean-up. Once per process
// (the start-up dialog's), and once more only for the fatal-error box on the
// way out: GTK keeps drawing state across a clean-up that a later dialog of
// the same process can trip over. No wxLocale is made, so the process locale
// stays as it was.

class eWxSession {
 public:
  eWxSession();
  ~eWxSession();
  eWxSession(const eWxSession&) = delete;
  eWxSession& operator=(const eWxSession&) = delete;

  // False when wxWidgets could not start (no display).
  bool started() const { return _started; }

 private:
  bool _started = false;
};
