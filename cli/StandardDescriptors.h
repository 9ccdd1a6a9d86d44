// The standard descriptors 0, 1 and 2 as kavro-run finds them: any the caller closed is taken
// before anything else is opened.
#pragma once

// Each closed one gets /dev/null, opened for reading only: no descriptor of ours (the input's
// wake-up event, a source file) takes its number, a closed input reads as an empty one, and a
// write to a closed output fails as it would have.
void OccupyClosedStandardDescriptors();
