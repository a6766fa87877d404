// The product supplies the effect: a new instance, or null when it cannot
// be created. The processor owns what it returns.
#pragma once

class CPlugIn;

CPlugIn* createEffect();
