// Where the panel's size lives between sessions: the factor the user chose
// by dragging the panel's corner, relative to the screen's scale (1: the
// panel at the screen's own scale). The shell keeps it with the project, so
// a reopened project shows the panel as it was left. User-interface thread
// for writes; reads from any thread.
#pragma once

namespace Sock2VST3 {

class IPanelSizeStore
{
public:
    virtual ~IPanelSizeStore() = default;
    virtual double panelSizeFactor() const = 0;
    virtual void setPanelSizeFactor(double factor) = 0;
};

} // namespace Sock2VST3
