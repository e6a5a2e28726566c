#include "assistant/Agent.h"

namespace quarvel::assistant {

RunChannels RunChannels::make()
{
    auto [events, event_receiver] = stdx::Channel<AgentEvent>::make();
    auto [contexts, context_receiver] = stdx::Channel<ContextAnswer>::make();
    return RunChannels { std::move(events), std::move(event_receiver), std::move(contexts), std::move(context_receiver) };
}

}
