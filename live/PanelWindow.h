#pragma once

// The program's top-level X11 window with the plug-in's editor in it: the
// IPlugView attached to our window, its IPlugFrame answering resize
// requests and offering the program's run loop. Closing the window (the
// window manager's close button) is reported through closeRequested().

#include "live/RunLoop.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <memory>
#include <string>

namespace zelvar::live {

class PanelWindow final : public Steinberg::IPlugFrame
{
public:
    // Opens $DISPLAY, creates the editor and shows it; check ok().
    PanelWindow(Steinberg::Vst::IEditController* controller, RunLoop& runLoop, const std::string& title);
    ~PanelWindow();
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    void setTitle(const std::string& title);
    bool closeRequested() const { return closeRequested_; }
    // Whether the X server went away under us.
    bool displayLost() const { return displayLost_; }

    // IPlugFrame
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    void handleEvents();
    // Tells the window manager the window's size is the editor's.
    void holdSize(int width, int height);

    struct X11;
    std::unique_ptr<X11> x_;
    RunLoop& runLoop_;
    Steinberg::IPlugView* view_ = nullptr;
    bool attached_ = false;
    bool closeRequested_ = false;
    bool displayLost_ = false;
    std::string error_;
};

} // namespace zelvar::live
