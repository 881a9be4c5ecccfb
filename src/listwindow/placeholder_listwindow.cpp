// The list window library; its sources arrive with the list window.
