// The month journal library; its sources arrive with the month journal window.
