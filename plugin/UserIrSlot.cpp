/*
 * Holds the user cabinet impulse for one effect and passes built impulses to the audio side
 * through atomic mailboxes; exchange takes no mutex. A load reads a file or memory, then install
 * prepares it at the current rate under m_mutex, keeps the original for rebuilds, bumps the
 * generation and posts the result into m_incoming. exchange claims from m_incoming, offers it to
 * the effect and moves what the effect retired into m_retired for this side to free. While audio
 * is stopped, settleNow does that handover directly under the mutex.
 */
#include "plugin/UserIrSlot.h"

#include "framework/PlugIn.h"
#include "userir/BandPower.h"
#include "userir/ImpulsePreparation.h"

#include <utility>

namespace Sock2VST3 {

using zelvar::userir::ImpulseFile;

CUserIrSlot::~CUserIrSlot()
{
    // The effect frees what it holds; what waits in the mailboxes is ours.
    delete m_claimed;
    delete m_incoming.exchange(nullptr);
    delete m_retired.exchange(nullptr);
}

void CUserIrSlot::attach(CPlugIn* effect)
{
    // Only an effect with acceptsUserImpulse is kept. With none, install fails with an error, and
    // clear, prepare's rebuild, settleNow and exchange do nothing.
    m_effect = effect && effect->acceptsUserImpulse ? effect : nullptr;
}

void CUserIrSlot::setAudioRunning(bool running)
{
    // The release store pairs with the acquire load in post. Stopping settles at once, so a
    // waiting impulse reaches the effect without another audio callback.
    m_audioRunning.store(running, std::memory_order_release);
    if (!running)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        settleNow();
    }
}

bool CUserIrSlot::loadFile(const std::string& path, std::string& error)
{
    auto original = std::make_shared<ImpulseFile>();
    // A read failure records the error for lastError and leaves the original and the playing
    // impulse as they were.
    if (!zelvar::userir::readImpulseFile(path, *original, error))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = error;
        return false;
    }
    return install(std::move(original), error);
}

bool CUserIrSlot::loadMemory(const void* data, size_t size, const std::string& name, std::string& error)
{
    auto original = std::make_shared<ImpulseFile>();
    if (!zelvar::userir::readImpulseMemory(data, size, name, *original, error))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = error;
        return false;
    }
    return install(std::move(original), error);
}

bool CUserIrSlot::loadOriginal(const ImpulseFile& original, std::string& error)
{
    return install(std::make_shared<ImpulseFile>(original), error);
}

bool CUserIrSlot::install(std::shared_ptr<const ImpulseFile> original, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_effect)
    {
        error = "this plug-in takes no impulse responses";
        m_error = error;
        return false;
    }
    // Frees whatever exchange has passed back since the last call.
    freeRetired();
    std::vector<std::string> notes;
    CUserImpulse* impulse = build(*original, m_sampleRate, notes, error);
    if (!impulse)
    {
        m_error = error;
        return false;
    }
    // The file reader's notes come first, followed by the preparation's notes.
    m_notes = original->notes;
    m_notes.insert(m_notes.end(), notes.begin(), notes.end());
    m_original = std::move(original);
    m_error.clear();
    m_loaded.store(true, std::memory_order_release);
    // CUserIrPanelLink compares this counter to decide when to recopy the name and path.
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    post(impulse);
    return true;
}

void CUserIrSlot::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_effect)
        return;
    freeRetired();
    // The generation is bumped and an empty impulse posted only when something was loaded, so
    // clearing an empty slot posts nothing.
    const bool had = m_original != nullptr;
    m_original.reset();
    m_notes.clear();
    m_error.clear();
    m_loaded.store(false, std::memory_order_release);
    if (had)
    {
        m_generation.fetch_add(1, std::memory_order_acq_rel);
        post(m_effect->buildUserImpulse({}));
    }
}

void CUserIrSlot::prepare(double sampleRate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A zero, negative or NaN rate is ignored entirely.
    if (!(sampleRate > 0.0))
        return;
    // The rate is stored even without an effect, so a later install builds at it.
    const bool changed = sampleRate != m_sampleRate;
    m_sampleRate = sampleRate;
    if (!m_effect)
        return;
    if (changed && m_original)
    {
        std::vector<std::string> notes;
        std::string error;
        CUserImpulse* impulse = build(*m_original, sampleRate, notes, error);
        // Where it cannot be built at this rate, the bank's cabinet plays.
        post(impulse ? impulse : m_effect->buildUserImpulse({}));
    }
    // settleNow assumes no audio runs, so prepare must be called while audio is stopped.
    settleNow();
}

std::string CUserIrSlot::name() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_original ? m_original->name : std::string();
}

std::string CUserIrSlot::path() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_original ? m_original->path : std::string();
}

std::vector<std::string> CUserIrSlot::notes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notes;
}

std::string CUserIrSlot::lastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

std::shared_ptr<const ImpulseFile> CUserIrSlot::original() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_original;
}

// Caller holds the mutex.
CUserImpulse* CUserIrSlot::build(const ImpulseFile& original, double sampleRate, std::vector<std::string>& notes,
                                 std::string& error)
{
    zelvar::userir::PreparedImpulse prepared;
    // The effect's own reference impulses give the band power passed to the preparation, cached
    // per rate.
    if (!zelvar::userir::prepareImpulse(original, sampleRate, referencePower(sampleRate), prepared, error))
        return nullptr;
    CUserImpulse* impulse = nullptr;
    // An allocation failure inside the effect is caught and reported in the same way as an empty
    // impulse.
    try
    {
        impulse = m_effect->buildUserImpulse(prepared.channels);
    }
    catch (const std::bad_alloc&)
    {
        impulse = nullptr;
    }
    // A zero-length result is freed and reported as lack of memory.
    if (!impulse || impulse->length() <= 0)
    {
        delete impulse;
        error = "cannot load '" + original.name + "': not enough memory for it";
        return nullptr;
    }
    notes = prepared.notes;
    return impulse;
}

// Caller holds the mutex.
void CUserIrSlot::post(CUserImpulse* impulse)
{
    // One that was never claimed is ours to free; a claimed one is the
    // audio thread's.
    delete m_incoming.exchange(impulse, std::memory_order_acq_rel);
    // With audio stopped, no exchange call would come to claim the impulse, so the handover
    // happens here.
    if (!m_audioRunning.load(std::memory_order_acquire))
        settleNow();
}

// Caller holds the mutex, and no audio runs.
void CUserIrSlot::settleNow()
{
    if (!m_effect)
        return;
    // Up to three rounds. Each frees returned impulses and offers the newest waiting one. An
    // impulse the effect refuses stays claimed and is offered again next round, or left for
    // exchange if all three rounds refuse.
    for (int round = 0; round < 3; ++round)
    {
        freeRetired();
        delete m_effect->takeRetiredUserImpulse();
        CUserImpulse* next = m_claimed ? m_claimed : m_incoming.exchange(nullptr, std::memory_order_acq_rel);
        m_claimed = nullptr;
        // A newer posted impulse supersedes the older one, which is freed without ever playing.
        if (CUserImpulse* newer = m_incoming.exchange(nullptr, std::memory_order_acq_rel))
        {
            delete next;
            next = newer;
        }
        if (!next)
            break;
        if (!m_effect->offerUserImpulse(next, true))
            m_claimed = next;
    }
    delete m_effect->takeRetiredUserImpulse();
}

void CUserIrSlot::freeRetired()
{
    delete m_retired.exchange(nullptr, std::memory_order_acq_rel);
}

double CUserIrSlot::referencePower(double sampleRate)
{
    // The cache is used only for the same rate and a positive stored power.
    if (sampleRate == m_referenceRate && m_reference > 0.0)
        return m_reference;
    std::vector<std::vector<double>> impulses;
    m_effect->referenceImpulses(sampleRate, impulses);
    double sum = 0.0;
    int32_t count = 0;
    for (const auto& h : impulses)
    {
        const double power = zelvar::userir::bandPower(h.data(), static_cast<int32_t>(h.size()), sampleRate);
        if (power > 0.0)
        {
            sum += power;
            ++count;
        }
    }
    // The mean is taken over impulses with positive power: powers 2, 4 and 0 give 3. When none is
    // positive, the result is 1.0.
    m_reference = count > 0 ? sum / count : 1.0;
    m_referenceRate = sampleRate;
    return m_reference;
}

void CUserIrSlot::exchange()
{
    if (!m_effect)
        return;
    // The effect is asked for a retired impulse only when the mailbox is empty, because the
    // mailbox holds one pointer and the other side frees it.
    if (!m_retired.load(std::memory_order_acquire))
        if (CUserImpulse* retired = m_effect->takeRetiredUserImpulse())
            m_retired.store(retired, std::memory_order_release);
    // At most one impulse is held claimed; it is kept across calls until it is offered
    // successfully or passed on.
    if (!m_claimed)
        m_claimed = m_incoming.exchange(nullptr, std::memory_order_acq_rel);
    if (!m_claimed)
        return;
    // A newer one waits: the claimed one will never play. It leaves
    // through the retired mailbox when that is free.
    if (m_incoming.load(std::memory_order_acquire))
    {
        CUserImpulse* empty = nullptr;
        // When the retired mailbox is full, the claimed impulse is kept and a later call tries
        // again.
        if (m_retired.compare_exchange_strong(empty, m_claimed, std::memory_order_acq_rel))
            m_claimed = nullptr;
        return;
    }
    // A refused offer keeps the impulse claimed for the next call.
    if (m_effect->offerUserImpulse(m_claimed, false))
        m_claimed = nullptr;
}

} // namespace Sock2VST3
