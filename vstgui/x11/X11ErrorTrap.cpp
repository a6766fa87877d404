#include "X11ErrorTrap.h"

namespace VSTGUI {

namespace {

// The innermost trap; traps nest (a paint inside an event dispatch). All of
// this runs on the UI thread.
X11ErrorTrap* currentTrap = nullptr;

void onConnectionLost (Display*, void* userData)
{
	*static_cast<bool*> (userData) = true;
}

} // namespace

X11ErrorTrap::X11ErrorTrap (Display* d)
: display (d)
, outer (currentTrap)
, previousError (XSetErrorHandler (&X11ErrorTrap::onError))
, previousIOError (XSetIOErrorHandler (&X11ErrorTrap::onIOError))
{
	currentTrap = this;
}

X11ErrorTrap::~X11ErrorTrap ()
{
	currentTrap = outer;
	XSetErrorHandler (previousError);
	XSetIOErrorHandler (previousIOError);
}

void X11ErrorTrap::watchConnection (Display* d, bool* broken)
{
	XSetIOErrorExitHandler (d, &onConnectionLost, broken);
}

int X11ErrorTrap::onError (Display* d, XErrorEvent* event)
{
	for (auto trap = currentTrap; trap; trap = trap->outer)
	{
		if (trap->display == d)
		{
			++trap->errorCount;
			trap->lastError = event->error_code;
			return 0;
		}
	}
	// An error of a connection we do not own while our handler is set can
	// only come from another library reading its connection inside one of
	// our calls; hand it to whoever was there before us.
	auto outermost = currentTrap;
	while (outermost && outermost->outer)
		outermost = outermost->outer;
	if (outermost && outermost->previousError && outermost->previousError != &X11ErrorTrap::onError)
		return outermost->previousError (d, event);
	return 0;
}

int X11ErrorTrap::onIOError (Display*)
{
	// Returning lets Xlib call the connection's exit handler, which for our
	// connections only marks them broken.
	return 0;
}

} // namespace VSTGUI
