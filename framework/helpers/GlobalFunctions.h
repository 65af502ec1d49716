#pragma once
#include <functional>
#include <string>

namespace Keltra::GlobalFunctionsLogic {

// Named parameterless actions ("ClaimMoney", "RewardWindowStage.Claim.Money"): a component registers the
// action that grants a reward, and a window calls it by a name built from the reward type. Main thread only.
class GlobalFunctions {
public:
    using Function = std::function<void()>;

    // A name that is taken keeps its first function.
    static void RegisterFunction(const std::string& name, Function function);
    static bool IsFunctionRegistered(const std::string& name);
    static void UnRegisterFunction(const std::string& name);
    // Calls the function when one is registered; an exception from it is logged and goes no further.
    static void CallFunction(const std::string& name);

    // Forgets every function (tests).
    static void ResetForTesting();
};

}  // namespace Keltra::GlobalFunctionsLogic
