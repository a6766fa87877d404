#pragma once
// What the views may ask of the editor that owns their frame.

#include "VSTGUIBase.h"

namespace VSTGUI {

enum KnobMode : int32
{
	kCircularMode = 0,
	kRelativCircularMode = 1,
	kLinearMode = 2
};

class VSTGUIEditorInterface
{
public:
	virtual ~VSTGUIEditorInterface () = default;
	// The mouse mode for knobs (KnobMode); a negative answer leaves the
	// knobs in circular mode.
	virtual int32 getKnobMode () const { return -1; }
};

} // namespace VSTGUI
