// The stock document library; its sources arrive with the editor.
