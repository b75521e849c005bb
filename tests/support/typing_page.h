// A browser page for the web host whose user types keys at given moments:
// its clock moves to each typing, or by a wait's timeout when that ends
// first. Once everything is typed and time enough has passed for the
// function-key fallback to decide, input ends (pc::InputEnded).
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "host/core/function_key_fallback.h"
#include "host/web/web_host.h"
#include "pc/host.h"

namespace test_support {

// Keys typed at one moment, one after another; or pasted.
struct PageTyping {
  double ms = 0;
  std::vector<std::uint16_t> keys;
  bool paste = false;
};

class TypingPage final : public host::BrowserPage {
 public:
  explicit TypingPage(std::vector<PageTyping> typing)
      : typing_(typing.begin(), typing.end()),
        quiet_until_((typing.empty() ? 0 : typing.back().ms) +
                     2 * host::FunctionKeyFallback::window_ms) {}

  host::WebHost* host = nullptr;
  // Called once, when input ends: the program still shows what it showed.
  std::function<void()> on_end;

  double now_ms() override { return now_; }
  std::uint32_t clock_ticks() override { return 0; }
  void present(const std::uint8_t*, int, int, host::PixelRect) override {}
  void show_cursor(const std::uint8_t*, host::PixelRect) override {}
  void tone(double, double) override {}
  void show_state(host::PageState) override {}
  void wait(std::optional<double> timeout_ms) override {
    if (!typing_.empty() && (!timeout_ms || typing_.front().ms <= now_ + *timeout_ms)) {
      const PageTyping next = std::move(typing_.front());
      typing_.pop_front();
      now_ = std::max(now_, next.ms);
      if (next.paste) {
        host->stuff(next.keys);
      } else {
        for (const std::uint16_t key : next.keys) host->key_pressed(key);
      }
    } else if (timeout_ms && now_ < quiet_until_) {
      now_ += *timeout_ms;
    } else {
      // The program, shutting down, may wait again: it is told the same.
      if (!ended_ && on_end) on_end();
      ended_ = true;
      throw pc::InputEnded{};
    }
  }

 private:
  std::deque<PageTyping> typing_;
  double quiet_until_;
  double now_ = 0;
  bool ended_ = false;
};

}  // namespace test_support
