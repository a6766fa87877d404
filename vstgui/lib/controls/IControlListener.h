#pragma once
// Receives the changes a user makes on a control: every change is reported
// by valueChanged, and a gesture (a drag, a click, a typed entry) is framed
// by controlBeginEdit and controlEndEdit.

namespace VSTGUI {

class CControl;

class IControlListener
{
public:
	virtual ~IControlListener () = default;
	virtual void valueChanged (CControl* control) = 0;
	virtual void controlBeginEdit (CControl* control) {}
	virtual void controlEndEdit (CControl* control) {}
};

} // namespace VSTGUI
