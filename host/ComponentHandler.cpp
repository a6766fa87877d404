/*
 * Records every IComponentHandler callback as a Call in one vector, in arrival order. The four
 * callbacks all go through record(), which appends under the mutex, and each returns kResultOk.
 * calls() returns a copy taken under the lock. The per-kind accessors filter that copy, so each
 * one works on a consistent snapshot while the plug-in may keep calling. clear() empties the
 * record.
 */
#include "host/ComponentHandler.h"

namespace zelvar::host {

using namespace Steinberg;
using Kind = ComponentHandler::Call::Kind;

std::vector<ComponentHandler::Call> ComponentHandler::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<Vst::ParamID> ComponentHandler::beginEdits() const
{
    std::vector<Vst::ParamID> out;
    // Filters one snapshot; calls that arrive later are missed, and two accessors called one after
    // the other may see different snapshots.
    for (const Call& c : calls())
        if (c.kind == Kind::BeginEdit)
            out.push_back(c.id);
    return out;
}

std::vector<ComponentHandler::Edit> ComponentHandler::performEdits() const
{
    std::vector<Edit> out;
    for (const Call& c : calls())
        if (c.kind == Kind::PerformEdit)
            out.push_back(Edit{c.id, c.value});
    return out;
}

std::vector<Vst::ParamID> ComponentHandler::endEdits() const
{
    std::vector<Vst::ParamID> out;
    for (const Call& c : calls())
        if (c.kind == Kind::EndEdit)
            out.push_back(c.id);
    return out;
}

std::vector<int32> ComponentHandler::restarts() const
{
    std::vector<int32> out;
    for (const Call& c : calls())
        if (c.kind == Kind::RestartComponent)
            out.push_back(c.flags);
    return out;
}

void ComponentHandler::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void ComponentHandler::record(const Call& call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID id)
{
    // Fields that do not apply to this kind are zeroed.
    record(Call{Kind::BeginEdit, id, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    record(Call{Kind::PerformEdit, id, valueNormalized, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID id)
{
    record(Call{Kind::EndEdit, id, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags)
{
    // The id of 0 is only a filler here; restarts() reads just the flags.
    record(Call{Kind::RestartComponent, 0, 0.0, flags});
    return kResultOk;
}

} // namespace zelvar::host
