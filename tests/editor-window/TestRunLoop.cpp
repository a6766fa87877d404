/*
 * A test host that is both IPlugFrame and Linux IRunLoop. Event handlers and timers live in two
 * vectors, with a reference taken on registration and given back on unregistration or destruction.
 * pumpUntil drives runOnce, which polls the descriptors for at most the time to the nearest timer,
 * calls the ready handlers and then fires the due timers. It works on copies so callbacks can
 * register and unregister.
 */
#include "TestRunLoop.h"

#include <algorithm>
#include <poll.h>

namespace PanelTest {

using namespace Steinberg;

TestRunLoop::~TestRunLoop ()
{
	for (auto& e : eventHandlers)
		e.handler->release ();
	for (auto& t : timers)
		t.handler->release ();
}

tresult PLUGIN_API TestRunLoop::queryInterface (const TUID iid, void** obj)
{
	if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPlugFrame::iid))
	{
		*obj = static_cast<IPlugFrame*> (this);
		return kResultOk;
	}
	if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
	{
		*obj = static_cast<Linux::IRunLoop*> (this);
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

tresult PLUGIN_API TestRunLoop::resizeView (IPlugView*, ViewRect*)
{
	++resizeRequests;
	return resizeAnswer;
}

tresult PLUGIN_API TestRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
	// Each handler holds at most one entry, which keeps the single erase in unregisterEventHandler
	// balanced with this single addRef.
	if (!handler || fd < 0 || isRegistered (handler))
		return kInvalidArgument;
	handler->addRef ();
	eventHandlers.push_back ({handler, fd});
	return kResultTrue;
}

tresult PLUGIN_API TestRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
	auto it = std::find_if (eventHandlers.begin (), eventHandlers.end (),
	                        [handler] (const EventEntry& e) { return e.handler == handler; });
	if (it == eventHandlers.end ())
		return kInvalidArgument;
	eventHandlers.erase (it);
	handler->release ();
	return kResultTrue;
}

tresult PLUGIN_API TestRunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
	if (!handler || milliseconds == 0 || isRegistered (handler))
		return kInvalidArgument;
	handler->addRef ();
	const std::chrono::milliseconds interval (milliseconds);
	timers.push_back ({handler, interval, Clock::now () + interval});
	return kResultTrue;
}

tresult PLUGIN_API TestRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
	auto it = std::find_if (timers.begin (), timers.end (), [handler] (const TimerEntry& t) { return t.handler == handler; });
	if (it == timers.end ())
		return kInvalidArgument;
	timers.erase (it);
	handler->release ();
	return kResultTrue;
}

bool TestRunLoop::isRegistered (Linux::IEventHandler* handler) const
{
	return std::any_of (eventHandlers.begin (), eventHandlers.end (),
	                    [handler] (const EventEntry& e) { return e.handler == handler; });
}

bool TestRunLoop::isRegistered (Linux::ITimerHandler* handler) const
{
	return std::any_of (timers.begin (), timers.end (), [handler] (const TimerEntry& t) { return t.handler == handler; });
}

void TestRunLoop::runOnce (std::chrono::milliseconds limit)
{
	auto now = Clock::now ();
	auto wait = limit;
	// The wait is the limit or the time to the nearest timer, clamped at 0 for an overdue one.
	// With a 10 ms limit and a timer due in 3 ms, poll waits 3 ms.
	for (const auto& t : timers)
		wait = std::min (wait, std::max (std::chrono::milliseconds (0),
		                                 std::chrono::duration_cast<std::chrono::milliseconds> (t.due - now)));

	// fds is built in eventHandlers order, and nothing runs between poll and the copy below, so
	// fds[i] belongs to events[i].
	std::vector<pollfd> fds;
	for (const auto& e : eventHandlers)
		fds.push_back ({e.fd, POLLIN, 0});
	poll (fds.data (), fds.size (), static_cast<int> (wait.count ()));

	// Handlers may come and go while others run: work on copies and check
	// each is still registered before calling it.
	const auto events = eventHandlers;
	for (size_t i = 0; i < fds.size () && i < events.size (); ++i)
	{
		// Hang-up and error also count as ready, so a handler also sees its descriptor being
		// closed.
		if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && isRegistered (events[i].handler))
		{
			++eventCalls;
			events[i].handler->onFDIsSet (events[i].fd);
		}
	}
	now = Clock::now ();
	const auto due = timers;
	for (const auto& t : due)
	{
		if (t.due > now || !isRegistered (t.handler))
			continue;
		// The live entry is rescheduled from now, and before the callback, because onTimer may
		// erase entries. A late timer is not called again to catch up, and each timer fires at
		// most once per round.
		for (auto& entry : timers)
			if (entry.handler == t.handler)
				entry.due = now + entry.interval;
		++timerCalls;
		t.handler->onTimer ();
	}
}

bool TestRunLoop::pumpUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout)
{
	const auto end = Clock::now () + timeout;
	while (!done ())
	{
		const auto now = Clock::now ();
		if (now >= end)
			return false;
		// Rounds are capped at 10 ms and at the time left, so done is checked again often and the
		// call returns close to the timeout.
		runOnce (std::min (std::chrono::milliseconds (10), std::chrono::duration_cast<std::chrono::milliseconds> (end - now)));
	}
	return true;
}

void TestRunLoop::pumpFor (std::chrono::milliseconds duration)
{
	pumpUntil ([] { return false; }, duration);
}

} // namespace PanelTest
