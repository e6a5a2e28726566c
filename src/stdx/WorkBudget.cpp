#include "stdx/WorkBudget.h"

namespace quarvel::stdx {

bool WorkBudget::in_time()
{
    if (!ok())
        return false;
    if (m_deadline && Clock::now() >= *m_deadline)
        return exceed(Limit::Time);
    return true;
}

bool WorkBudget::exceed(Limit limit)
{
    if (m_exceeded == Limit::None)
        m_exceeded = limit;
    return false;
}

std::string_view limit_name(WorkBudget::Limit limit)
{
    switch (limit) {
    case WorkBudget::Limit::None:
        return "none";
    case WorkBudget::Limit::Depth:
        return "depth";
    case WorkBudget::Limit::Records:
        return "records";
    case WorkBudget::Limit::Points:
        return "points";
    case WorkBudget::Limit::Outline:
        return "outline";
    case WorkBudget::Limit::Pixels:
        return "pixels";
    case WorkBudget::Limit::Time:
        return "time";
    case WorkBudget::Limit::Memory:
        return "memory";
    case WorkBudget::Limit::Stopped:
        return "stopped";
    }
    return "none";
}

}
