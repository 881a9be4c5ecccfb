// The development journal library; its sources arrive with the window.
