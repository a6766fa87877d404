#pragma once

// The program's top-level X11 window with the plug-in's editor in it: the
// IPlugView attached to our window, its IPlugFrame answering resize
// requests and offering the program's run loop. Closing the window (the
// window manager's close button) is reported through closeRequested().
//
// The window starts at the editor's size (the editor decides the screen's
// scale, or takes the one forced through the constructor, as a host's
// content scale). An editor that can resize lets the user resize the
// window: the window manager is told the editor's smallest and largest
// sizes and its proportions, and whatever size the window gets is passed
// through the editor's size constraint before the editor follows it.

#include "live/RunLoop.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <memory>
#include <string>

namespace zelvar::live {

class PanelWindow final : public Steinberg::IPlugFrame
{
public:
    // Opens $DISPLAY, creates the editor and shows it; check ok(). A scale
    // above 0 is given to the editor as the host's content scale.
    PanelWindow(Steinberg::Vst::IEditController* controller, RunLoop& runLoop, const std::string& title,
                double scale = 0);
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
    // Tells the window manager the sizes the window may have: exactly the
    // editor's, or for an editor that resizes, its range and proportions.
    void holdSize(int width, int height);
    // The window became width x height: the editor follows within its
    // constraint, and the window is put back to the size the editor took.
    void followWindowSize(int width, int height);

    struct X11;
    std::unique_ptr<X11> x_;
    RunLoop& runLoop_;
    Steinberg::IPlugView* view_ = nullptr;
    bool attached_ = false;
    // The size the window was last given or found at.
    int width_ = 0;
    int height_ = 0;
    bool closeRequested_ = false;
    bool displayLost_ = false;
    std::string error_;
};

} // namespace zelvar::live
