#pragma once
// A text label the user can type into. A click gives it the keyboard focus;
// Return commits the typed text (as one edit gesture: the text is set, the
// string-to-value hook may turn it into the value, the listener is told),
// Escape abandons it, and losing the focus otherwise commits it.

#include "CTextLabel.h"

namespace VSTGUI {

class CTextEdit : public CTextLabel
{
public:
	// Turns typed text into a value; answer false to keep the value.
	using StringToValueFunction = std::function<bool (const std::string& text, float& value, CTextEdit* edit)>;

	CTextEdit (const CRect& size, IControlListener* listener, int32 tag, const std::string& text = "",
	           CBitmap* background = nullptr, int32 style = 0);
	CTextEdit (const CTextEdit& other);

	void setStringToValueFunction (StringToValueFunction f) { stringToValue = std::move (f); }
	bool isEditingText () const { return editingText; }
	const std::string& getEditText () const { return editText; }

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	int32 onKeyDown (VstKeyCode& key) override;
	void takeFocus () override;
	void looseFocus () override;
	void draw (CDrawContext* context) override;
	CView* newCopy () const override { return new CTextEdit (*this); }

	// The longest text the edit accepts, in bytes.
	static constexpr size_t kMaxTextLength = 1024;

protected:
	void commit ();

	StringToValueFunction stringToValue;
	std::string editText;
	bool editingText {false};
};

} // namespace VSTGUI
