#pragma once

// The job's and the stock's line dialogs registered by class name while
// it lives, as the program registers them at start-up.
class TJobLineDialogs {
public:
  TJobLineDialogs();
  ~TJobLineDialogs();
  TJobLineDialogs(const TJobLineDialogs &) = delete;
  TJobLineDialogs &operator=(const TJobLineDialogs &) = delete;
};
