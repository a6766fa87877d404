/*
 * The build's effect factory: each call allocates a new PassThroughEffect for the shell.
 */
#include "passthrough/PassThroughEffect.h"
#include "plugin/EffectFactory.h"

CPlugIn* createEffect()
{
    return new PassThroughEffect();
}
