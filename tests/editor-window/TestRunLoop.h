#pragma once
// The host side of a Linux plug-in window, as small as a test host can
// have it: an IPlugFrame that also offers IRunLoop. Event handlers are
// called when their descriptor is readable (poll), timers when they are
// due; handlers may register and unregister from inside their callbacks.
// The object belongs to the test; reference counting does not delete it.

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <functional>
#include <vector>

namespace PanelTest {

class TestRunLoop : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
	TestRunLoop () = default;
	virtual ~TestRunLoop ();

	// Runs the loop until 'done' answers true or the timeout passes; returns
	// whether 'done' was met.
	bool pumpUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout);
	void pumpFor (std::chrono::milliseconds duration);

	size_t eventHandlerCount () const { return eventHandlers.size (); }
	size_t timerCount () const { return timers.size (); }
	// Callbacks made so far.
	int eventCalls {0};
	int timerCalls {0};
	int resizeRequests {0};
	// What resizeView answers.
	Steinberg::tresult resizeAnswer {Steinberg::kResultTrue};

	// IPlugFrame
	Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
	// IRunLoop
	Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
	                                                    Steinberg::Linux::FileDescriptor fd) override;
	Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
	Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
	                                             Steinberg::Linux::TimerInterval milliseconds) override;
	Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;
	// FUnknown
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return 1; }
	Steinberg::uint32 PLUGIN_API release () override { return 1; }

private:
	using Clock = std::chrono::steady_clock;
	struct EventEntry
	{
		Steinberg::Linux::IEventHandler* handler;
		int fd;
	};
	struct TimerEntry
	{
		Steinberg::Linux::ITimerHandler* handler;
		std::chrono::milliseconds interval;
		Clock::time_point due;
	};
	// One round: waits for a readable descriptor or the next timer (at most
	// 'limit'), then calls what is ready.
	void runOnce (std::chrono::milliseconds limit);
	bool isRegistered (Steinberg::Linux::IEventHandler* handler) const;
	bool isRegistered (Steinberg::Linux::ITimerHandler* handler) const;

	std::vector<EventEntry> eventHandlers;
	std::vector<TimerEntry> timers;
};

} // namespace PanelTest
