// Asking the user whether to convert the current operation, and converting it on Yes.
#pragma once

// Shows the conversion prompt on the host's main window. On Yes, converts cur_op (ConvertLegacyOp) and
// shows the failure box when that fails. True when cur_op was converted.
bool PromptConvertOp();
