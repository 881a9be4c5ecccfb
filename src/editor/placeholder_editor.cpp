// The record editor library; its sources arrive with the editor.
