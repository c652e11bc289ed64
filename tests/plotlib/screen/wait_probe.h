// A window of its own class whose queued messages run a test's actions
// inside the driver's message loops: the way to look at the plot windows
// (titles, pictures, the Close item) or to act while a wait runs.
#pragma once

#include <functional>
#include <vector>

#include "platform/window/window.h"

namespace screentest {

class WaitProbe {
public:
    static constexpr winlayer::UINT kRun = 0x0400;

    WaitProbe() {
        static bool registered = false;
        if (!registered) {
            winlayer::WNDCLASSA wc{};
            wc.lpfnWndProc = &WaitProbe::proc;
            wc.lpszClassName = "kavro-wait-probe";
            registered = winlayer::RegisterClassA(&wc) != 0;
        }
        window_ = winlayer::CreateWindowExA(0, "kavro-wait-probe", "probe", 0, 0, 0, 40, 60, nullptr, nullptr,
                                            nullptr, nullptr);
        actions().clear();
    }
    ~WaitProbe() {
        winlayer::DestroyWindow(window_);
        actions().clear();
    }
    WaitProbe(const WaitProbe&) = delete;
    WaitProbe& operator=(const WaitProbe&) = delete;

    // Queues an action; it runs when a message loop dispatches it.
    void queue(std::function<void()> action) {
        actions().push_back(std::move(action));
        winlayer::PostMessageA(window_, kRun, actions().size() - 1, 0);
    }
    winlayer::HWND window() const { return window_; }

private:
    static std::vector<std::function<void()>>& actions() {
        static std::vector<std::function<void()>> list;
        return list;
    }
    static winlayer::LRESULT proc(winlayer::HWND w, winlayer::UINT m, winlayer::WPARAM wp, winlayer::LPARAM lp) {
        if (m == kRun && wp < actions().size()) {
            actions()[wp]();
            return 0;
        }
        return winlayer::DefWindowProcA(w, m, wp, lp);
    }
    winlayer::HWND window_ = nullptr;
};

}  // namespace screentest
