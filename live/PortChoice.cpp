/*
 * Picks the server ports to connect to on its own, for the capture side or the playback side.
 * `choose` keeps only audio ports that face the right way, and drops our own ports and "monitor…"
 * ports. It sorts the rest into three tiers: physical ports named for the kind, other physical
 * ports, and non-physical ports named for the kind. The first tier that has any ports wins. The
 * last tier counts only when its ports belong to one client; otherwise `problem` says why nothing
 * was chosen.
 */
#include "live/PortChoice.h"

#include <algorithm>

namespace zelvar::live {

namespace {

// The part after the first colon, so "system:capture_1" gives "capture_1"; a name with no colon is
// returned whole.
std::string shortNameOf(const std::string& port)
{
    const auto colon = port.find(':');
    return colon == std::string::npos ? port : port.substr(colon + 1);
}

bool startsWith(const std::string& text, const char* prefix)
{
    // rfind starting at position 0 can only match at the very start, so this is a prefix test that
    // never scans the rest of the text.
    return text.rfind(prefix, 0) == 0;
}

std::vector<std::string> namesOf(const std::vector<const JackPortInfo*>& ports)
{
    std::vector<std::string> out;
    for (const JackPortInfo* p : ports)
        out.push_back(p->name);
    return out;
}

// Capture wants ports that send and playback wants ports that take, which is why `p.output !=
// capture` below drops the wrong direction.
PortChoice choose(const std::vector<JackPortInfo>& ports, const std::string& ownClient, bool capture)
{
    const char* kind = capture ? "capture" : "playback";

    // A client that delivers capture ports of no device is a virtual
    // source; the inputs it has are what it will deliver.
    std::vector<std::string> virtualSources;
    // A client with several capture ports is pushed once per port; that does no harm, since the
    // lookup only tests membership.
    for (const auto& p : ports)
        if (p.type == "audio" && p.output && !p.physical && startsWith(shortNameOf(p.name), "capture"))
            virtualSources.push_back(clientOfPort(p.name));
    const auto isVirtualSource = [&](const std::string& client) {
        return std::find(virtualSources.begin(), virtualSources.end(), client) != virtualSources.end();
    };

    std::vector<const JackPortInfo*> physicalNamed, physicalOther, named;
    for (const auto& p : ports)
    {
        const std::string client = clientOfPort(p.name);
        const std::string shortName = shortNameOf(p.name);
        // Our own ports are dropped so we never connect to ourselves, and monitor ports so a
        // sink's copy of our output never feeds back in.
        if (p.type != "audio" || p.output != capture || client == ownClient || startsWith(shortName, "monitor"))
            continue;
        const bool ofKind = startsWith(shortName, kind);
        // Non-physical ports whose name does not start with the kind fall through every branch and
        // are never chosen, which drops a virtual source's "input…" ports.
        if (p.physical && ofKind)
            physicalNamed.push_back(&p);
        else if (p.physical && (capture || !isVirtualSource(client)))
            physicalOther.push_back(&p);
        else if (!p.physical && ofKind)
            named.push_back(&p);
    }

    PortChoice choice;
    if (!physicalNamed.empty())
        choice.ports = namesOf(physicalNamed);
    else if (!physicalOther.empty())
        choice.ports = namesOf(physicalOther);
    else
    {
        // Lists the distinct clients in the order their ports first appear.
        std::vector<std::string> clients;
        for (const JackPortInfo* p : named)
            if (std::find(clients.begin(), clients.end(), clientOfPort(p->name)) == clients.end())
                clients.push_back(clientOfPort(p->name));
        // Exactly one client: all of its named ports, in the server's order.
        if (clients.size() == 1)
            choice.ports = namesOf(named);
        else if (clients.empty())
            choice.problem = capture ? "no capture port to connect the input to"
                                     : "no playback port to connect the outputs to";
        else
        {
            std::string list;
            for (const auto& c : clients)
                list += (list.empty() ? "\"" : ", \"") + c + "\"";
            choice.problem = std::string(capture ? "several sources could feed the input ("
                                                 : "several sinks could take the outputs (") +
                             list + "); none was chosen";
        }
    }
    return choice;
}

} // namespace

std::string describePort(const JackPortInfo& port)
{
    std::string line = port.name;
    if (line.size() < 40)
        line.resize(40, ' ');
    line += ' ' + port.type + (port.output ? " output" : " input") + (port.physical ? " physical" : "");
    return line;
}

std::string clientOfPort(const std::string& port)
{
    return port.substr(0, port.find(':'));
}

PortChoice chooseCapturePorts(const std::vector<JackPortInfo>& ports, const std::string& ownClient)
{
    return choose(ports, ownClient, true);
}

PortChoice choosePlaybackPorts(const std::vector<JackPortInfo>& ports, const std::string& ownClient)
{
    return choose(ports, ownClient, false);
}

} // namespace zelvar::live
