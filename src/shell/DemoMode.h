#pragma once

namespace quorvane {

class DemoService;

// Points the shared instances at the embedded demo service: memory-only secrets that hold the demo
// token, the service's loopback address, and a preferences file of the demo's own, so the user's
// keyring and preferences stay untouched. Call before anything asks for a shared instance.
void setUpDemoMode(const DemoService& demo);

} // namespace quorvane
