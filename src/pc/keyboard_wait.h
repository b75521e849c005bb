// When a call of interrupt 16h is a wait for a keystroke, the only moment at
// which the host delivers keystrokes of its own choosing: a read with
// nothing pending, or a second status poll in a row that finds nothing. So a
// flush, which ends on its first empty poll, never receives a scripted
// keystroke. And whether the host has said that input has ended for good.
#pragma once

namespace pc {

class KeyboardWait {
 public:
  // A read (function 00h) has begun.
  void read() { last_poll_empty_ = false; }
  // A status poll (function 01h) about to look at a buffer that is empty or
  // not: true when the poll is a wait for a key.
  bool poll_waits(bool empty) const { return empty && last_poll_empty_; }
  // What the poll found.
  void polled(bool empty) { last_poll_empty_ = empty; }

  void end_input() { input_ended_ = true; }
  bool input_ended() const { return input_ended_; }

 private:
  bool last_poll_empty_ = false;
  bool input_ended_ = false;
};

}  // namespace pc
