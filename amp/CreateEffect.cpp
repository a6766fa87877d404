/*
 * Creates the amplifier effect: createEffect returns a new CDravik.
 */
#include "amp/Dravik.h"
#include "plugin/EffectFactory.h"

CPlugIn* createEffect()
{
    return new CDravik();
}
