// The two standard prompts on the caller's bottom row: the continue prompt,
// which waits for Enter, and the page prompt, which takes one key.
#pragma once

namespace door {

// Shows the continue prompt and waits for Enter; other keys are ignored.
void PressEnter();

// Shows the page prompt and waits for one key, left in DoorState::answer.
void PagePrompt();

}  // namespace door
